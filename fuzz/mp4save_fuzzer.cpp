// Open arbitrary bytes as an MP4 file, set the title, save twice into the
// stream through one object, strip, and read the result after each step.  A
// save that reports success must leave a valid file whose title reads back,
// keep the content of every top-level mdat, and (where every chunk,
// fragment and index offset pointed into an mdat before) keep each of them
// pointing at the same bytes.  Anything else aborts.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/mp4/mp4file.h"
#include "tests/mp4/mp4testutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Orvalo;

namespace {

// Whether every offset the file records points into the content of a
// top-level mdat (or at a top-level moof), so that the bytes at it must
// survive any save.
bool offsetsPointIntoMedia(const std::string &b)
{
  const std::vector<unsigned long long> offsets = Mp4Test::mediaOffsets(b);
  if(offsets.empty())
    return false;
  const std::vector<Mp4Test::Box> top = Mp4Test::boxes(b, 0, b.size());
  // A fragment's offsets are its tfhd base plus each trun's offset; the save
  // moves the base by where the base itself points, so a base in front of
  // the media (inside moov, say) with a trun offset that reaches into it
  // is no file's layout and leaves the offsets unclear.
  unsigned long long firstMedia = b.size();
  for(const Mp4Test::Box &box : top) {
    if((box.type == "mdat" || box.type == "moof") && box.offset < firstMedia)
      firstMedia = box.offset;
  }
  for(const Mp4Test::Box &traf : Mp4Test::find(b, "moof/traf")) {
    for(const Mp4Test::Box &child : Mp4Test::boxes(b, traf.offset + 8, traf.offset + traf.size)) {
      const unsigned int flags = static_cast<unsigned int>(Mp4Test::be(b, child.offset + 9, 3));
      if(child.type == "tfhd" && (flags & 1) && child.size >= 24 &&
         Mp4Test::be(b, child.offset + 16, 8) < firstMedia)
        return false;
    }
  }
  for(unsigned long long offset : offsets) {
    bool inside = false;
    for(const Mp4Test::Box &box : top) {
      if(box.type == "mdat" && offset >= box.offset + box.header &&
         offset + 12 <= box.offset + box.size)
        inside = true;
      if(box.type == "moof" && offset == box.offset)
        inside = true;
    }
    if(!inside)
      return false;
  }
  return true;
}

void check(const std::string &before, const ByteVector &after, bool offsetsChecked,
           const String &title)
{
  const std::string saved = Mp4Test::str(after);
  if(Mp4Test::mediaData(saved) != Mp4Test::mediaData(before))
    abort();
  if(offsetsChecked && Mp4Test::mediaFingerprint(saved) != Mp4Test::mediaFingerprint(before))
    abort();
  ByteVectorStream reread(after);
  MP4::File file(&reread, false);
  if(!file.isValid())
    abort();
  if(!title.isEmpty() && file.tag()->title() != title)
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  const std::string before = Mp4Test::str(bytes);
  const bool offsetsChecked = offsetsPointIntoMedia(before);

  ByteVectorStream stream(bytes);
  MP4::File file(&stream, false);
  if(!file.isValid())
    return 0;

  // The size decides how far the tag grows, so seeds cover fitting into the
  // padding and moving the rest of the file.
  const String title(std::string(1 + size % 700, 't'));
  file.tag()->setTitle(title);
  if(file.save())
    check(before, *stream.data(), offsetsChecked, title);

  file.tag()->setTitle("second");
  file.tag()->setItem("----:com.apple.iTunes:MusicBrainz Track Id", StringList("id"));
  if(file.save())
    check(before, *stream.data(), offsetsChecked, "second");

  if(file.strip())
    check(before, *stream.data(), offsetsChecked, String());
  return 0;
}
