#include "orvalo/id3v2/frames/embeddedframes_p.h"

#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"

using namespace Orvalo;
using namespace ID3v2;

namespace {

// How many CHAP and CTOC frames are being read on this thread, one inside
// the other, and whether one of them had its body inflated.
thread_local int nesting = 0;
thread_local bool insideInflated = false;

class NestingGuard
{
public:
  explicit NestingGuard(bool inflated) : wasInflated(insideInflated)
  {
    ++nesting;
    insideInflated = insideInflated || inflated;
  }
  ~NestingGuard()
  {
    --nesting;
    insideInflated = wasInflated;
  }
  NestingGuard(const NestingGuard &) = delete;
  NestingGuard &operator=(const NestingGuard &) = delete;

private:
  const bool wasInflated;
};

} // namespace

EmbeddedFrames::EmbeddedFrames() = default;

EmbeddedFrames::~EmbeddedFrames() { clear(); }

const FrameListMap &EmbeddedFrames::map() const { return frameMap; }

const FrameList &EmbeddedFrames::list() const { return frames; }

const FrameList &EmbeddedFrames::list(const ByteVector &id) const
{
  static const FrameList none;
  const auto it = frameMap.find(id);
  return it != frameMap.end() ? it->second : none;
}

void EmbeddedFrames::add(Frame *frame)
{
  if(!frame)
    return;
  frames.append(frame);
  frameMap[frame->frameID()].append(frame);
}

void EmbeddedFrames::remove(Frame *frame, bool del)
{
  const auto it = frames.find(frame);
  if(it == frames.end())
    return;
  frames.erase(it);

  // The frame is filed under the identifier it had when it was added, which
  // may have changed since.
  for(auto entry = frameMap.begin(); entry != frameMap.end(); ++entry) {
    const auto found = entry->second.find(frame);
    if(found != entry->second.end()) {
      entry->second.erase(found);
      if(entry->second.isEmpty())
        frameMap.erase(entry);
      break;
    }
  }

  if(del)
    delete frame;
}

void EmbeddedFrames::remove(const ByteVector &id)
{
  const FrameList matching = list(id);
  for(Frame *frame : matching)
    remove(frame, true);
}

void EmbeddedFrames::clear()
{
  // Deleted by hand rather than through an auto-deleting list: a caller's
  // copy of the list would otherwise take over the deleting.
  const FrameList old = frames;
  frameMap.clear();
  frames.clear();
  for(Frame *frame : old)
    delete frame;
}

void EmbeddedFrames::parse(const ByteVector &data, unsigned int version, bool inflated)
{
  clear();
  if(nesting >= maxNesting)
    return;
  const NestingGuard guard(inflated);

  // The enclosing tag or frame has already undone unsynchronisation for
  // these bytes, so the frames are read under a header without flags.
  Header tagHeader;
  tagHeader.setMajorVersion(version);
  const unsigned int headerSize = Frame::headerSize(version);

  const unsigned int size = data.size();
  unsigned int offset = 0;
  while(size - offset > headerSize) {
    const ByteVector rest = data.mid(offset);
    // Inflating inside inflated bytes would multiply the ratios of the two.
    if(insideInflated && Frame::Header(rest, version).compression())
      break;
    Frame *frame = FrameFactory::instance()->createFrame(rest, &tagHeader);
    if(!frame)
      break;
    if(frame->size() == 0) {
      delete frame;
      break;
    }
    add(frame);
    // A frame may claim more bytes than are left; it is clipped and ends the
    // list.
    if(frame->size() >= size - offset - headerSize)
      break;
    offset += headerSize + frame->size();
  }
}

ByteVector EmbeddedFrames::render(unsigned int version) const
{
  ByteVector v;
  for(Frame *frame : frames) {
    frame->header()->setVersion(version);
    if(frame->frameID().size() != 4 || frame->header()->tagAlterPreservation())
      continue;
    const ByteVector rendered = frame->render();
    if(rendered.size() <= Frame::headerSize(version))
      continue;
    v.append(rendered);
  }
  return v;
}

String EmbeddedFrames::describe() const
{
  if(frames.isEmpty())
    return String();
  String s = ", sub-frames: [ ";
  bool first = true;
  for(const Frame *frame : frames) {
    if(!first)
      s += ", ";
    s += String(frame->frameID(), String::Latin1);
    first = false;
  }
  return s + " ]";
}

ByteVector ID3v2::readElementID(const ByteVector &data, unsigned int *pos)
{
  const int end = data.find('\0', *pos);
  if(end < 0)
    return ByteVector();
  const ByteVector id = data.mid(*pos, end - *pos);
  *pos = end + 1;
  return id;
}

ByteVector ID3v2::withoutTerminator(const ByteVector &id)
{
  return id.endsWith(ByteVector(1, '\0')) ? id.mid(0, id.size() - 1) : id;
}
