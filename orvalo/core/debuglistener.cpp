#include "orvalo/core/debuglistener.h"

#include <iostream>

#include "orvalo/core/string.h"

namespace Orvalo {

namespace {

class DefaultListener : public DebugListener
{
public:
  void emitMessage(const String &msg) override { std::cerr << msg.to8Bit(true); }
};

DefaultListener defaultListener;

} // namespace

DebugListener *debugListener = &defaultListener;

DebugListener::~DebugListener() = default;

void setDebugListener(DebugListener *listener)
{
  debugListener = listener ? listener : &defaultListener;
}

} // namespace Orvalo
