#ifndef ORVALO_TABLEOFCONTENTSFRAME_H
#define ORVALO_TABLEOFCONTENTSFRAME_H

#include "orvalo/core/bytevectorlist.h"
#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

class Header;

//! A table of contents ("CTOC"): an element identifier, two flags, the
//! element identifiers of its chapters or nested tables, and embedded frames
//! (a TIT2 title ...), which it owns.  The embedded frames are read and
//! written as for ChapterFrame, with the same bounds.
//!
//! Reading stops at the first child identifier without a terminating zero,
//! even when the entry count promises more.  The count is one byte, so the
//! frame holds at most 255 children on disk: rendering writes the first 255
//! of a longer list.
class ORVALO_EXPORT TableOfContentsFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Whole frame bytes with a version 2.4 header; the embedded frames are
  //! read with the version of tagHeader (2.4 when it is null).
  TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data);

  //! A new table; it takes ownership of the embedded frames.
  TableOfContentsFrame(const ByteVector &elementID,
                       const ByteVectorList &children = ByteVectorList(),
                       const FrameList &embeddedFrames = FrameList());

  ~TableOfContentsFrame() override;

  //! The identifier, without terminating zero.
  ByteVector elementID() const;
  //! Drops one trailing zero byte.
  void setElementID(const ByteVector &eID);

  //! The root of the table-of-contents tree.
  bool isTopLevel() const;
  //! Sets whether this is the root of the table-of-contents tree.
  void setIsTopLevel(const bool &t);

  //! The children are in playing order.
  bool isOrdered() const;
  //! Sets whether the children are in playing order.
  void setIsOrdered(const bool &o);

  //! The number of child elements.
  unsigned int entryCount() const;

  //! The element identifiers of the children (chapters or tables), in order.
  ByteVectorList childElements() const;
  //! Each element loses one trailing zero byte.
  void setChildElements(const ByteVectorList &l);
  //! Appends a child; one trailing zero byte is dropped.
  void addChildElement(const ByteVector &cE);
  //! Removes the first element equal to cE.
  void removeChildElement(const ByteVector &cE);

  //! The embedded frames by identifier.
  const FrameListMap &embeddedFrameListMap() const;
  //! The embedded frames, in order.
  const FrameList &embeddedFrameList() const;
  //! The embedded frames with this identifier, in order.
  const FrameList &embeddedFrameList(const ByteVector &frameID) const;

  //! Appends the frame; the table owns it.
  void addEmbeddedFrame(Frame *frame);
  //! Removes the frame and deletes it when del is true; otherwise the caller
  //! owns it again.
  void removeEmbeddedFrame(Frame *frame, bool del = true);
  //! Removes and deletes every embedded frame with this identifier.
  void removeEmbeddedFrames(const ByteVector &id);

  //! "toc: top level: true, ordered: false", the children and the
  //! identifiers of the embedded frames.
  String toString() const override;

  //! Unsupported data "CTOC/" plus the element identifier.
  PropertyMap asProperties() const override;

  //! The first table of the tag with exactly this element identifier, or
  //! null.
  static TableOfContentsFrame *findByElementID(const Tag *tag, const ByteVector &eID);
  //! The first table of the tag marked top level, or null.
  static TableOfContentsFrame *findTopLevel(const Tag *tag);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the frame header h.
  TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data, Header *h);

private:
  class TableOfContentsFramePrivate;
  TableOfContentsFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
