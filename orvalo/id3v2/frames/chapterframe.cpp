/*
 * Holds a chapter's own fields in a private record and leaves the frames nested in it to an
 * EmbeddedFrames member. Reading splits off the identifier, takes four numbers and passes the
 * remaining bytes on with the tag version and the compression flag; rendering writes the same
 * order back. Two versions are involved: the stored tag version governs reading, while the frame
 * header's version governs writing. The tag version must therefore be set before any parsing
 * starts.
 */
#include "orvalo/id3v2/frames/chapterframe.h"

#include <string>

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/frames/embeddedframes_p.h"
#include "orvalo/id3v2/id3v2header.h"

using namespace Orvalo;
using namespace ID3v2;

namespace {

// element ID (at least the zero byte), four 32-bit numbers
const unsigned int minimumSize = 18;
// Affects only the text from toString; renderFields writes this value out like any other offset.
const unsigned int notUsed = 0xFFFFFFFF;

unsigned int versionOf(const ID3v2::Header *tagHeader)
{
  return tagHeader ? tagHeader->majorVersion() : 4;
}

} // namespace

class ChapterFrame::ChapterFramePrivate : public PooledRecord
{
public:
  // The version of the tag the chapter was read from: a copy, since the
  // chapter may outlive the tag.
  unsigned int tagVersion = 4;
  ByteVector elementID;
  unsigned int startTime = 0;
  unsigned int endTime = 0;
  unsigned int startOffset = 0;
  unsigned int endOffset = 0;
  // Its destructor deletes the frames it still holds, so destroying this record ends the life of
  // every frame the chapter owns.
  EmbeddedFrames embedded;
};

ChapterFrame::ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data) :
  Frame(data), d(new ChapterFramePrivate)
{
  // Must come before setData, because parsing hands this version to the embedded frames; set
  // later, they would be read with the default 4.
  d->tagVersion = versionOf(tagHeader);
  setData(data);
}

ChapterFrame::ChapterFrame(const ByteVector &elementID, unsigned int startTime,
                           unsigned int endTime, unsigned int startOffset, unsigned int endOffset,
                           const FrameList &embeddedFrames) :
  Frame("CHAP"), d(new ChapterFramePrivate)
{
  // Goes through the setter so that an identifier passed with its zero byte is stored in the same
  // form as one that was read.
  setElementID(elementID);
  d->startTime = startTime;
  d->endTime = endTime;
  d->startOffset = startOffset;
  d->endOffset = endOffset;
  for(Frame *frame : embeddedFrames)
    addEmbeddedFrame(frame);
}

ChapterFrame::ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data, Header *h) :
  Frame(h), d(new ChapterFramePrivate)
{
  d->tagVersion = versionOf(tagHeader);
  parseFields(fieldData(data));
}

ChapterFrame::~ChapterFrame() { delete d; }

ByteVector ChapterFrame::elementID() const { return d->elementID; }

// The identifier is stored without its terminator because renderFields adds one and
// findByElementID compares exactly. "ch1" followed by one zero is stored as "ch1"; with two zeros,
// one would remain.
void ChapterFrame::setElementID(const ByteVector &eID) { d->elementID = withoutTerminator(eID); }

unsigned int ChapterFrame::startTime() const { return d->startTime; }

void ChapterFrame::setStartTime(const unsigned int &sT) { d->startTime = sT; }

unsigned int ChapterFrame::endTime() const { return d->endTime; }

void ChapterFrame::setEndTime(const unsigned int &eT) { d->endTime = eT; }

unsigned int ChapterFrame::startOffset() const { return d->startOffset; }

void ChapterFrame::setStartOffset(const unsigned int &sO) { d->startOffset = sO; }

unsigned int ChapterFrame::endOffset() const { return d->endOffset; }

void ChapterFrame::setEndOffset(const unsigned int &eO) { d->endOffset = eO; }

const FrameListMap &ChapterFrame::embeddedFrameListMap() const { return d->embedded.map(); }

// This is the live list, which adding and removing change, so a caller that removes frames while
// looping should loop over a copy.
const FrameList &ChapterFrame::embeddedFrameList() const { return d->embedded.list(); }

const FrameList &ChapterFrame::embeddedFrameList(const ByteVector &frameID) const
{
  return d->embedded.list(frameID);
}

// A null frame is ignored. The frame is filed under the identifier it has now, and a later change
// of identifier does not refile it.
void ChapterFrame::addEmbeddedFrame(Frame *frame) { d->embedded.add(frame); }

// Does nothing when the frame is not in this chapter, even if del is true, so the caller then
// still owns it.
void ChapterFrame::removeEmbeddedFrame(Frame *frame, bool del) { d->embedded.remove(frame, del); }

void ChapterFrame::removeEmbeddedFrames(const ByteVector &id) { d->embedded.remove(id); }

String ChapterFrame::toString() const
{
  String s = String(d->elementID, String::Latin1) +
             ": start time: " + String(std::to_string(d->startTime)) +
             ", end time: " + String(std::to_string(d->endTime));
  if(d->startOffset != notUsed)
    s += ", start offset: " + String(std::to_string(d->startOffset));
  if(d->endOffset != notUsed)
    s += ", end offset: " + String(std::to_string(d->endOffset));
  return s + d->embedded.describe();
}

PropertyMap ChapterFrame::asProperties() const
{
  PropertyMap map;
  map.unsupportedData().append("CHAP/" + String(d->elementID, String::Latin1));
  return map;
}

// The tag must not be null. The cast passes over frames listed as CHAP that are not ChapterFrame
// objects.
ChapterFrame *ChapterFrame::findByElementID(const Tag *tag, const ByteVector &eID)
{
  const FrameList &frames = tag->frameList("CHAP");
  for(Frame *frame : frames) {
    auto *chapter = dynamic_cast<ChapterFrame *>(frame);
    if(chapter && chapter->elementID() == eID)
      return chapter;
  }
  return nullptr;
}

void ChapterFrame::parseFields(const ByteVector &data)
{
  // element ID (Latin-1, terminated), start and end time, start and end
  // offset (4 bytes each), embedded frames
  if(data.size() < minimumSize)
    return;

  unsigned int pos = 0;
  // Moves pos behind the terminating zero. For "ch1" pos becomes 4, so the numbers start at 4, 8,
  // 12 and 16 and the embedded frames at 20.
  d->elementID = readElementID(data, &pos);
  d->startTime = data.toUInt(pos, true);
  d->endTime = data.toUInt(pos + 4, true);
  d->startOffset = data.toUInt(pos + 8, true);
  d->endOffset = data.toUInt(pos + 12, true);
  pos += 16;

  // Replaces any frames held from an earlier parse and deletes them, so pointers to them become
  // invalid.
  d->embedded.parse(data.mid(pos), d->tagVersion, header()->compression());
}

ByteVector ChapterFrame::renderFields() const
{
  ByteVector v;
  v.append(d->elementID);
  v.append('\0');
  v.append(ByteVector::fromUInt(d->startTime, true));
  v.append(ByteVector::fromUInt(d->endTime, true));
  v.append(ByteVector::fromUInt(d->startOffset, true));
  v.append(ByteVector::fromUInt(d->endOffset, true));
  // Uses the version being written, not tagVersion, and sets it on the header of each embedded
  // frame as a side effect, even though this method is const.
  v.append(d->embedded.render(header()->version()));
  return v;
}
