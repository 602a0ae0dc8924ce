/*
 * Reads, edits and writes the body of a CTOC frame: an identifier, a flag byte, a count byte, the
 * child identifiers and then the embedded frames. Both constructors that take bytes store the
 * tag's version before any field is read, because the embedded frames are decoded with it.
 * Identifiers read from bytes lose their terminating zero, and renderFields() adds one to each
 * that it writes. Work on embedded frames is passed on to a single EmbeddedFrames member, and the
 * two static searches walk the CTOC frames of a tag.
 */
#include "orvalo/id3v2/frames/tableofcontentsframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/frames/embeddedframes_p.h"
#include "orvalo/id3v2/id3v2header.h"

using namespace Orvalo;
using namespace ID3v2;

namespace {

// element ID, flags, entry count, and room for one child
const unsigned int minimumSize = 6;
// The entry count is one byte.
const unsigned int maxChildren = 255;

} // namespace

class TableOfContentsFrame::TableOfContentsFramePrivate : public PooledRecord
{
public:
  // The version of the tag the table was read from: a copy, since the
  // table may outlive the tag.
  unsigned int tagVersion = 4;
  ByteVector elementID;
  bool isTopLevel = false;
  bool isOrdered = false;
  // May hold more than maxChildren entries; the limit is applied in renderFields(), not when
  // children are added.
  ByteVectorList childElements;
  EmbeddedFrames embedded;
};

TableOfContentsFrame::TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data) :
  Frame(data), d(new TableOfContentsFramePrivate)
{
  // Must be in place before setData(), since the embedded frames in these bytes follow the version
  // of the tag, which can differ from that of the frame header.
  d->tagVersion = tagHeader ? tagHeader->majorVersion() : 4;
  setData(data);
}

TableOfContentsFrame::TableOfContentsFrame(const ByteVector &elementID,
                                           const ByteVectorList &children,
                                           const FrameList &embeddedFrames) :
  Frame("CTOC"), d(new TableOfContentsFramePrivate)
{
  setElementID(elementID);
  d->childElements = children;
  for(Frame *frame : embeddedFrames)
    addEmbeddedFrame(frame);
}

TableOfContentsFrame::TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data,
                                           Header *h) :
  Frame(h), d(new TableOfContentsFramePrivate)
{
  d->tagVersion = tagHeader ? tagHeader->majorVersion() : 4;
  parseFields(fieldData(data));
}

TableOfContentsFrame::~TableOfContentsFrame() { delete d; }

ByteVector TableOfContentsFrame::elementID() const { return d->elementID; }

void TableOfContentsFrame::setElementID(const ByteVector &eID)
{
  d->elementID = withoutTerminator(eID);
}

bool TableOfContentsFrame::isTopLevel() const { return d->isTopLevel; }

void TableOfContentsFrame::setIsTopLevel(const bool &t) { d->isTopLevel = t; }

bool TableOfContentsFrame::isOrdered() const { return d->isOrdered; }

void TableOfContentsFrame::setIsOrdered(const bool &o) { d->isOrdered = o; }

unsigned int TableOfContentsFrame::entryCount() const { return d->childElements.size(); }

ByteVectorList TableOfContentsFrame::childElements() const { return d->childElements; }

void TableOfContentsFrame::setChildElements(const ByteVectorList &l)
{
  // childElements() returns a copy, so clearing here cannot empty a list that a caller got from
  // this table and passes back as l.
  d->childElements.clear();
  for(const ByteVector &element : l)
    d->childElements.append(withoutTerminator(element));
}

void TableOfContentsFrame::addChildElement(const ByteVector &cE)
{
  d->childElements.append(withoutTerminator(cE));
}

void TableOfContentsFrame::removeChildElement(const ByteVector &cE)
{
  // A child listed twice loses its first entry only, and an identifier that is not in the list
  // changes nothing.
  const auto it = d->childElements.find(cE);
  if(it != d->childElements.end())
    d->childElements.erase(it);
}

const FrameListMap &TableOfContentsFrame::embeddedFrameListMap() const { return d->embedded.map(); }

const FrameList &TableOfContentsFrame::embeddedFrameList() const { return d->embedded.list(); }

const FrameList &TableOfContentsFrame::embeddedFrameList(const ByteVector &frameID) const
{
  return d->embedded.list(frameID);
}

void TableOfContentsFrame::addEmbeddedFrame(Frame *frame) { d->embedded.add(frame); }

void TableOfContentsFrame::removeEmbeddedFrame(Frame *frame, bool del)
{
  d->embedded.remove(frame, del);
}

void TableOfContentsFrame::removeEmbeddedFrames(const ByteVector &id) { d->embedded.remove(id); }

String TableOfContentsFrame::toString() const
{
  String s = String(d->elementID, String::Latin1) +
             ": top level: " + (d->isTopLevel ? "true" : "false") +
             ", ordered: " + (d->isOrdered ? "true" : "false");
  // Children ch1 and ch2 add ", chapters: [ ch1, ch2 ]"; without children the whole part is left
  // out.
  if(!d->childElements.isEmpty()) {
    s += ", chapters: [ ";
    bool first = true;
    for(const ByteVector &child : d->childElements) {
      if(!first)
        s += ", ";
      s += String(child, String::Latin1);
      first = false;
    }
    s += " ]";
  }
  return s + d->embedded.describe();
}

PropertyMap TableOfContentsFrame::asProperties() const
{
  PropertyMap map;
  map.unsupportedData().append("CTOC/" + String(d->elementID, String::Latin1));
  return map;
}

TableOfContentsFrame *TableOfContentsFrame::findByElementID(const Tag *tag, const ByteVector &eID)
{
  const FrameList &frames = tag->frameList("CTOC");
  for(Frame *frame : frames) {
    // The list is chosen by identifier, not by class, so the cast passes over a frame of another
    // class.
    auto *toc = dynamic_cast<TableOfContentsFrame *>(frame);
    if(toc && toc->elementID() == eID)
      return toc;
  }
  return nullptr;
}

TableOfContentsFrame *TableOfContentsFrame::findTopLevel(const Tag *tag)
{
  const FrameList &frames = tag->frameList("CTOC");
  for(Frame *frame : frames) {
    auto *toc = dynamic_cast<TableOfContentsFrame *>(frame);
    if(toc && toc->isTopLevel())
      return toc;
  }
  return nullptr;
}

void TableOfContentsFrame::parseFields(const ByteVector &data)
{
  // element ID (Latin-1, terminated), flags (1), entry count (1), the
  // children (each Latin-1, terminated), embedded frames
  if(data.size() < minimumSize)
    return;

  unsigned int pos = 0;
  d->elementID = readElementID(data, &pos);
  const unsigned char flags = static_cast<unsigned char>(data.at(pos++));
  // Bit 1 is top level and bit 0 is ordered: a flag byte of 3 sets both, and 2 gives an unordered
  // root.
  d->isTopLevel = (flags & 2) != 0;
  d->isOrdered = (flags & 1) != 0;
  const unsigned int entryCount = static_cast<unsigned char>(data.at(pos++));

  // A count larger than the identifiers present would otherwise add empty
  // children, which a later save would write out as such.
  d->childElements.clear();
  for(unsigned int i = 0; i < entryCount; ++i) {
    const unsigned int start = pos;
    const ByteVector child = readElementID(data, &pos);
    // An unmoved pos means that no identifier was read. With a count of 3 but only two terminated
    // identifiers, the third pass stops here and two children remain.
    if(pos == start)
      break;
    d->childElements.append(child);
  }

  // pos now stands behind the last child read, even after an early stop, so the embedded frames
  // are looked for from there.
  d->embedded.parse(data.mid(pos), d->tagVersion, header()->compression());
}

ByteVector TableOfContentsFrame::renderFields() const
{
  ByteVector v;
  v.append(d->elementID);
  v.append('\0');
  v.append(static_cast<char>((d->isTopLevel ? 2 : 0) | (d->isOrdered ? 1 : 0)));

  // The count is one byte; a longer list would spill its remaining
  // identifiers into the embedded frames.
  const unsigned int count =
      d->childElements.size() < maxChildren ? d->childElements.size() : maxChildren;
  // 300 children give 255 here; casting the size itself would store 44 (300 - 256).
  v.append(static_cast<char>(count));
  unsigned int written = 0;
  for(const ByteVector &child : d->childElements) {
    // written is compared before it grows, so with a count of 255 it is the 256th child that ends
    // the loop.
    if(written++ == count)
      break;
    v.append(child);
    v.append('\0');
  }
  // Writing follows the version in the frame's own header; tagVersion serves reading only.
  v.append(d->embedded.render(header()->version()));
  return v;
}
