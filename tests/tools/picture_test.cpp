/*
 * Lists, adds, extracts, replaces and removes pictures by running the program on scratch copies.
 * After an edit the tests run show again and compare its whole picture list with entries they
 * build themselves, so the result is judged by what a new process reads back from the file. Error
 * cases compare the message and status, and that a refused image leaves the file as it was.
 */
#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

using nlohmann::json;
using ToolTest::run;

namespace {

// Returns the picture list that show prints. The null value for an unexpected number of lines
// differs from the empty array of a file without pictures, so a failed run cannot pass for "no
// pictures".
json picturesOf(const std::string &path)
{
  const ToolTest::Result r = run({ "show", "--json", path });
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = ToolTest::jsonLines(r.out);
  return lines.size() == 1 ? lines[0]["pictures"] : json();
}

// Builds one entry in the shape show prints it. Entries are compared as whole objects, so a
// missing or additional key fails, and the type's name and number are checked together.
json picture(const char *type, int code, const char *mime, size_t size,
             const std::string &description)
{
  return { { "type", type },
           { "type_code", code },
           { "mime_type", mime },
           { "size", size },
           { "description", description } };
}

} // namespace

// Pictures written by real taggers, in 2.4 and 2.2 tags, as mutagen reads
// them too.
TEST(Picture, listsTaggerPictures)
{
  // The order of the pictures counts, because arrays compare by position. One description is split
  // into two literals because "c" is a hex digit and would be taken into the \xbc escape before
  // it.
  EXPECT_EQ(picturesOf(TestUtil::dataPath("id3v2-frames/pictures-v24.mp3")),
            json({ picture("other", 0, "image/png", 101, ""),
                   picture("front", 3, "image/png", 101, "Cover"),
                   picture("back", 4, "image/jpeg", 225,
                           "R\xc3\xbc"
                           "ckseite \xe2\x99\xaa"),
                   picture("coloured-fish", 17, "image/gif", 878, "Fish \xc5\x81") }));
  // The upper-case "image/GIF" is expected as it stands: show does not fold the case of the type.
  EXPECT_EQ(picturesOf(TestUtil::dataPath("id3v2-frames/pic-v22.mp3")),
            json({ picture("front", 3, "image/jpeg", 225, "Front"),
                   picture("artist", 8, "image/png", 101, "K\xc3\xbcnstler"),
                   picture("other", 0, "image/GIF", 878, "") }));

  const ToolTest::Result text =
      run({ "show", TestUtil::dataPath("id3v2-frames/pictures-v24.mp3") });
  // Only the start of the list is compared. A picture without a description ends after its size,
  // with no empty quotes.
  EXPECT_NE(text.out.find("  pictures:\n"
                          "    other, image/png, 101 bytes\n"
                          "    front, image/png, 101 bytes, \"Cover\"\n"),
            std::string::npos)
      << text.out;
}

TEST(Picture, addExtractReplaceRemove)
{
  const TestUtil::ScopedCopy copy("mpeg/id3v24.mp3");
  // Taken before the first edit and compared after the last, since adding and removing pictures
  // may change the tags but not the audio.
  const std::string audio = ToolTest::audioBytes(copy.contents());
  ToolTest::TempDir dir;
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x07');
  // The long run of NULs and the "end" behind it would reveal data cut off at a NUL, both in the
  // file and on standard output.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(500, '\0') + "end";
  TestUtil::writeFile(dir / "cover.png", png);
  TestUtil::writeFile(dir / "back.jpg", jpeg);
  // One byte longer than back.jpg, so that the size tells which of the two is stored.
  TestUtil::writeFile(dir / "other.jpg", jpeg + "x");

  // A successful edit or extraction to a file prints nothing on either stream.
  auto quiet = [](const ToolTest::Result &r) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  };
  // Without --type the picture is stored as a front cover, as the list below shows.
  quiet(
      run({ "picture", copy.path(), "--add", dir / "cover.png", "--description", "Cov\xc3\xa9r" }));
  quiet(run({ "picture", copy.path(), "--add", dir / "back.jpg", "--type", "back" }));
  EXPECT_EQ(picturesOf(copy.path()),
            json({ picture("front", 3, "image/png", png.size(), "Cov\xc3\xa9r"),
                   picture("back", 4, "image/jpeg", jpeg.size(), "") }));

  // Without --type the front cover is extracted.
  quiet(run({ "picture", copy.path(), "--extract", dir / "out" }));
  EXPECT_EQ(TestUtil::readFile(dir / "out"), png);
  // "-" sends the picture to standard output, and the number 4 selects the same type as the name
  // "back".
  const ToolTest::Result toStdout =
      run({ "picture", copy.path(), "--extract", "-", "--type", "4" });
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.out, jpeg);

  // A second back cover replaces the first.
  quiet(run({ "picture", copy.path(), "--add", dir / "other.jpg", "--type", "back", "--mime",
              "image/x-test" }));
  // The type given with --mime is stored although the data begins like a JPEG. The front cover is
  // left alone, because a picture only takes the place of one with its own type.
  EXPECT_EQ(picturesOf(copy.path()),
            json({ picture("front", 3, "image/png", png.size(), "Cov\xc3\xa9r"),
                   picture("back", 4, "image/x-test", jpeg.size() + 1, "") }));

  quiet(run({ "picture", copy.path(), "--remove", "--type", "front" }));
  EXPECT_EQ(picturesOf(copy.path()).size(), 1u);
  // Asking for a type the file no longer holds is a failure with status 1, not an empty output
  // file and success.
  const ToolTest::Result none =
      run({ "picture", copy.path(), "--extract", dir / "x", "--type", "front" });
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "orvalo: " + copy.path() + ": no picture of type front\n");

  quiet(run({ "picture", copy.path(), "--remove" }));
  // Removing without --type clears the rest, and the list is then an empty array.
  EXPECT_EQ(picturesOf(copy.path()), json::array());
  EXPECT_EQ(ToolTest::audioBytes(copy.contents()), audio);
}

TEST(Picture, badImages)
{
  const TestUtil::ScopedCopy copy("mpeg/cbr.mp3");
  const std::string before = copy.contents();
  ToolTest::TempDir dir;
  TestUtil::writeFile(dir / "text.txt", "not an image");
  const ToolTest::Result unknown = run({ "picture", copy.path(), "--add", dir / "text.txt" });
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "orvalo: " + dir / "text.txt" + ": unknown image type; give it with --mime\n");
  const ToolTest::Result missing = run({ "picture", copy.path(), "--add", dir / "none.png" });
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.png: No such file or directory"), std::string::npos);
  // Neither failed command may touch the file, not even to write the same tags in another form.
  EXPECT_EQ(copy.contents(), before);
}

// The command knows no format: an APE-only file keeps its pictures in its APE
// tag, and what that tag cannot hold is said.
TEST(Picture, addsToAnAPEOnlyFileAndSaysWhatItDoesNotKeep)
{
  const TestUtil::ScopedCopy copy("mpeg/pictures-ape.mp3");
  const std::string png = TestUtil::readFile(TestUtil::dataPath("pictures/cover.png"));
  EXPECT_EQ(picturesOf(copy.path()),
            json({ picture("front", 3, "image/jpeg", 512, "cover.jpg"),
                   picture("back", 4, "image/png", png.size(), "back.png") }));

  const ToolTest::Result added =
      run({ "picture", copy.path(), "--add", TestUtil::dataPath("pictures/cover.png"), "--mime",
            "image/x-test", "--description", "new" });
  // Status 1 reports the dropped MIME type, but the picture is stored all the same, as the next
  // check shows.
  EXPECT_EQ(added.status, 1);
  EXPECT_EQ(added.err,
            "orvalo: " + copy.path() +
                ": this format does not keep the picture's MIME type; stored without it\n");
  // The new front cover replaces the old one and is listed as image/png, not as the image/x-test
  // that was asked for.
  EXPECT_EQ(picturesOf(copy.path()),
            json({ picture("front", 3, "image/png", png.size(), "new"),
                   picture("back", 4, "image/png", png.size(), "back.png") }));
  // The picture must go into the existing tag: no second kind of tag may appear in the file.
  const ToolTest::Result tags = run({ "show", "--json", copy.path() });
  EXPECT_EQ(ToolTest::jsonLines(tags.out)[0]["tags"], json({ "APE" }));
}
