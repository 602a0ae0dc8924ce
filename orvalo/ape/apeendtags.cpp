/*
 * Locates the APE tag and the ID3v1 block at the end of a file, judges whether the APE size can be
 * right, and rewrites or removes either of them. All calls share the two regions ape and id3v1.
 * findID3v1() has to run before readAPE(), which looks for its footer in front of the block found.
 * The writing and removing calls change the regions after the stream has accepted their work, so a
 * failed call leaves the recorded offsets as they were.
 */
#include "orvalo/ape/apeendtags_p.h"

#include "orvalo/ape/apefooter.h"
#include "orvalo/ape/apetag.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/debug_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/tagutils_p.h"

using namespace Orvalo;

namespace {

const long long id3v1Size = 128;

} // namespace

void APE::EndTags::findID3v1(File *file)
{
  id3v1.clear();
  const long location = Utils::findID3v1(file);
  if(location < 0)
    return;
  if(Utils::findAPE(file, -1) < 0)
    id3v1 = { location, id3v1Size };
  else
    ORVALO_DEBUG("APE::EndTags: \"TAG\" at ", location,
                 " is not read as ID3v1: an APE footer ends the file");
}

APE::Tag *APE::EndTags::readAPE(File *file, long long audioStart, long long floor,
                                const AudioTest &holdsAudio)
{
  ape.clear();
  // Without an ID3v1 block the offset is -1, the same value findID3v1() passes to look at the very
  // end of the file.
  const long long footer = Utils::findAPE(file, static_cast<long>(id3v1.offset));
  if(footer < 0)
    return nullptr;

  // The tag is built before its size is believed because its parsed footer supplies that size;
  // each rejection has to delete it again.
  auto *tag = new Tag(file, footer);
  const long long size = tag->footer()->completeTagSize();
  // The footer is the last 32 bytes of the range: a footer at 1000 with a complete size of 232
  // puts the start at 800.
  const long long start = footer + Footer::size() - size;
  // A range that holds audio has a wrong size: removing or replacing it
  // would destroy audio.
  const bool fits = (start >= audioStart || start >= floor) && !holdsAudio(start, footer);
  // tagSize() counts the footer, so less than 32 describes no tag: 10 without a header would put
  // the start 22 bytes behind the footer's own.
  if(tag->footer()->tagSize() < Footer::size() || !fits) {
    ORVALO_DEBUG("APE::EndTags: the APE tag with its footer at ", footer, " claims ", size,
                 " bytes, a range that holds audio; it is left in the file as data");
    delete tag;
    return nullptr;
  }
  ape = { start, size };
  return tag;
}

long long APE::EndTags::start() const
{
  // The APE tag lies in front of the ID3v1 block, so its offset wins when both are there.
  if(ape.isPresent())
    return ape.offset;
  return id3v1.offset;
}

void APE::EndTags::shiftBehind(const TagRegion &changed, long long diff)
{
  ape.shiftBehind(changed, diff);
  id3v1.shiftBehind(changed, diff);
}

bool APE::EndTags::writeID3v1(File *file, const ByteVector &data)
{
  long long location = id3v1.offset;
  if(location >= 0)
    file->seek(static_cast<long>(location));
  else {
    // The end is read back with tell() because the region needs the block's real offset, not just
    // a position to write at.
    file->seek(0, File::End);
    location = file->tell();
  }
  if(!file->writeBlock(data)) {
    ORVALO_DEBUG("APE::EndTags: writing the ID3v1 tag at ", location, " failed");
    return false;
  }
  id3v1 = { location, static_cast<long long>(data.size()) };
  return true;
}

bool APE::EndTags::writeAPE(File *file, const ByteVector &data)
{
  long long location = ape.offset;
  if(location < 0)
    location = id3v1.isPresent() ? id3v1.offset : file->length();
  // Kept apart from ape, since the shift below needs the range as it was. A new tag relies on an
  // absent region having size 0, so that nothing is replaced.
  const TagRegion old = { location, ape.size };
  if(!file->insert(data, static_cast<unsigned long>(location),
                   static_cast<unsigned long>(old.size))) {
    ORVALO_DEBUG("APE::EndTags: writing ", data.size(), " bytes of APE tag at ", location, " over ",
                 old.size, " failed");
    return false;
  }
  const auto size = static_cast<long long>(data.size());
  // The insert moved what lies behind: a tag at 1000 growing from 200 to 250 bytes moves the block
  // from 1200 to 1250.
  id3v1.shiftBehind(old, size - old.size);
  ape = { location, size };
  return true;
}

bool APE::EndTags::write(File *file, const ByteVector &apeData, const ByteVector &id3v1Data)
{
  const long long length = file->length();
  const long long location = start() >= 0 ? start() : length;
  // A recorded start behind the present end means the regions no longer match the file, so nothing
  // is written.
  if(length < 0 || location > length)
    return false;
  ByteVector data = apeData;
  data.append(id3v1Data);
  // With both parts empty there is nothing to write, and the cut below does the whole removal.
  if(!data.isEmpty()) {
    file->seek(static_cast<long>(location));
    if(!file->writeBlock(data)) {
      ORVALO_DEBUG("APE::EndTags: writing ", data.size(), " bytes of end tags at ", location,
                   " failed");
      return false;
    }
  }
  // With a length of 5000, tags from 4700 and 128 new bytes, the end is 4828 and the rest is cut.
  // A longer block has already extended the file and needs no cut.
  const long long end = location + static_cast<long long>(data.size());
  if(end < length && !file->truncate(static_cast<long>(end))) {
    ORVALO_DEBUG("APE::EndTags: cutting the file at ", end, " behind the end tags failed");
    return false;
  }
  const auto apeSize = static_cast<long long>(apeData.size());
  ape = apeData.isEmpty() ? TagRegion() : TagRegion{ location, apeSize };
  id3v1 = id3v1Data.isEmpty()
              ? TagRegion()
              : TagRegion{ location + apeSize, static_cast<long long>(id3v1Data.size()) };
  return true;
}

bool APE::EndTags::removeID3v1(File *file)
{
  if(!id3v1.isPresent())
    return true;
  // The block is the last thing in the file, so cutting there removes it without moving the APE
  // tag.
  if(!file->truncate(static_cast<long>(id3v1.offset))) {
    ORVALO_DEBUG("APE::EndTags: removing the ID3v1 tag at ", id3v1.offset, " failed");
    return false;
  }
  id3v1.clear();
  return true;
}

bool APE::EndTags::removeAPE(File *file)
{
  if(!ape.isPresent())
    return true;
  if(!file->removeBlock(static_cast<unsigned long>(ape.offset),
                        static_cast<unsigned long>(ape.size))) {
    ORVALO_DEBUG("APE::EndTags: removing the APE tag at ", ape.offset, " failed");
    return false;
  }
  // This has to come before ape.clear(), as it needs the offset and size of the removed range.
  id3v1.shiftBehind(ape, -ape.size);
  ape.clear();
  return true;
}
