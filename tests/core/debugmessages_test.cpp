/*
 * Provokes two failures, a file that cannot be opened and a tag whose only frame is too long, and
 * looks at what the library reported. The recorder gathers the messages into one string, and the
 * expected text depends on whether ORVALO_DEBUG_MESSAGES was defined. The parsing result is the
 * same either way.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/debuglistener.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/string.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "support/barefile.h"
#include "support/bytes.h"
#include "support/testutil.h"

using namespace Orvalo;

namespace {

class Recorder : public DebugListener
{
public:
  void emitMessage(const String &msg) override { text += msg.to8Bit(true); }
  std::string text;
};

// Removes the listener on leaving the scope, even when a failed assertion returns early. It must
// be declared after the listener it installs, so that it is destroyed first.
struct Installed
{
  explicit Installed(DebugListener *l) { setDebugListener(l); }
  ~Installed() { setDebugListener(nullptr); }
};

} // namespace

// Built with ORVALO_DEBUG_MESSAGES, the places that give up say where and
// why; built without, the library sends nothing at all.
TEST(DebugMessages, givingUpIsReportedOnlyWhenBuiltIn)
{
  Recorder recorder;
  {
    const Installed installed(&recorder);
    FileStream missing("no-such-directory/no-such-file.mp3");
    EXPECT_FALSE(missing.isOpen());

    // A frame whose size runs past the tag ends the tag there.
    const std::string frame =
        std::string("TIT2") + TestUtil::be32(500) + std::string(2, '\0') + std::string("\0ab", 3);
    // The tag header states the true 13 bytes, so only the frame's claim of 500 is wrong: 3 bytes
    // follow its header.
    const std::string tag =
        std::string("ID3\x03\x00\x00", 6) + TestUtil::synchSafe(frame.size()) + frame;
    ByteVectorStream stream(TestUtil::bytes(tag));
    TestUtil::BareFile file(&stream);
    const ID3v2::Tag parsed(&file, 0, ID3v2::FrameFactory::instance());
    EXPECT_TRUE(parsed.isEmpty());
  }
#ifdef ORVALO_DEBUG_MESSAGES
  EXPECT_NE(recorder.text.find("FileStream: cannot open no-such-directory/no-such-file.mp3"),
            std::string::npos)
      << recorder.text;
  EXPECT_NE(recorder.text.find("ID3v2::FrameFactory: frame TIT2 of size 500"), std::string::npos)
      << recorder.text;
  EXPECT_NE(recorder.text.find("ID3v2::Tag: no frame at body offset 0"), std::string::npos)
      << recorder.text;
#else
  EXPECT_EQ(recorder.text, "");
#endif
}
