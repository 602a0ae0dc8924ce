/*
 * Checks that messages sent through the global listener pointer reach an installed listener in
 * order, and that the default listener writes them to standard error as UTF-8.
 */
#include <gtest/gtest.h>

#include "orvalo/core/debuglistener.h"
#include "orvalo/core/string.h"
#include "orvalo/core/stringlist.h"

using namespace Orvalo;

namespace {

class Recorder : public DebugListener
{
public:
  void emitMessage(const String &msg) override { messages.append(msg); }
  StringList messages;
};

} // namespace

TEST(DebugListener, installedListenerReceivesMessages)
{
  Recorder recorder;
  setDebugListener(&recorder);
  debugListener->emitMessage("first");
  debugListener->emitMessage(String("caf\xc3\xa9", String::UTF8));
  // Passing null takes the recorder out. It lives on this test's stack, so the global pointer must
  // not keep it.
  setDebugListener(nullptr);

  ASSERT_EQ(2U, recorder.messages.size());
  EXPECT_EQ(String("first"), recorder.messages[0]);
  EXPECT_NE(static_cast<DebugListener *>(&recorder), debugListener);
}

TEST(DebugListener, defaultListenerWritesToStandardError)
{
  testing::internal::CaptureStderr();
  debugListener->emitMessage(String("caf\xc3\xa9\n", String::UTF8));
  EXPECT_EQ("caf\xc3\xa9\n", testing::internal::GetCapturedStderr());
}
