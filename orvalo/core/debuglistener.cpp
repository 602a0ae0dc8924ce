/*
 * Debug messages go through one global pointer, which starts at a standard error listener and
 * which setDebugListener() never leaves null, so emit() can call through it without a check.
 */
#include "orvalo/core/debuglistener.h"

#include <iostream>

#include "orvalo/core/debug_p.h"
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

#ifdef ORVALO_DEBUG_MESSAGES
void Debug::emit(const std::string &text)
{
  debugListener->emitMessage(String(text, String::UTF8));
}
#endif

} // namespace Orvalo
