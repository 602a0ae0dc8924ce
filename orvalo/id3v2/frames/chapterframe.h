#ifndef ORVALO_CHAPTERFRAME_H
#define ORVALO_CHAPTERFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

class Header;

//! One chapter ("CHAP"): an element identifier, a time range in milliseconds
//! and an optional byte range of the audio, followed by frames that describe
//! the chapter (a TIT2 title, a picture, a URL ...).  The embedded frames are
//! read with the tag's version and written with the version the chapter is
//! written with; the chapter owns them.  Embedded frames that a tag would not
//! write either are left out: those without a 4-byte identifier, those
//! flagged to be dropped, and those with an empty body, which would end the
//! embedded list on the next read.
//!
//! Reading stays bounded on hostile input: a chapter nested inside four or
//! more other CHAP or CTOC frames keeps its own fields but reads no embedded
//! frames, and inside a chapter whose body was inflated a compressed embedded
//! frame ends the list (inflating within inflated bytes would multiply the
//! ratios).  The embedded list also ends at the first frame that cannot be
//! read.
class ORVALO_EXPORT ChapterFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Whole frame bytes with a version 2.4 header; the embedded frames are
  //! read with the version of tagHeader (2.4 when it is null).
  ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data);

  //! A new chapter; it takes ownership of the embedded frames.
  ChapterFrame(const ByteVector &elementID, unsigned int startTime, unsigned int endTime,
               unsigned int startOffset, unsigned int endOffset,
               const FrameList &embeddedFrames = FrameList());

  ~ChapterFrame() override;

  //! The identifier, without terminating zero.
  ByteVector elementID() const;
  //! Drops one trailing zero byte.
  void setElementID(const ByteVector &eID);

  //! Milliseconds.
  unsigned int startTime() const;
  //! Sets the start time in milliseconds.
  void setStartTime(const unsigned int &sT);
  //! The end time in milliseconds.
  unsigned int endTime() const;
  //! Sets the end time in milliseconds.
  void setEndTime(const unsigned int &eT);

  //! Byte offsets into the audio; 0xFFFFFFFF when not used.
  unsigned int startOffset() const;
  //! Sets the start offset; 0xFFFFFFFF for none.
  void setStartOffset(const unsigned int &sO);
  //! The end offset into the audio; 0xFFFFFFFF when not used.
  unsigned int endOffset() const;
  //! Sets the end offset; 0xFFFFFFFF for none.
  void setEndOffset(const unsigned int &eO);

  //! The embedded frames by identifier.
  const FrameListMap &embeddedFrameListMap() const;
  //! The embedded frames, in order.
  const FrameList &embeddedFrameList() const;
  //! The embedded frames with this identifier, in order.
  const FrameList &embeddedFrameList(const ByteVector &frameID) const;

  //! Appends the frame; the chapter owns it.
  void addEmbeddedFrame(Frame *frame);
  //! Removes the frame and deletes it when del is true; otherwise the caller
  //! owns it again.
  void removeEmbeddedFrame(Frame *frame, bool del = true);
  //! Removes and deletes every embedded frame with this identifier.
  void removeEmbeddedFrames(const ByteVector &id);

  //! "ch1: start time: 0, end time: 10000", the offsets when used, and the
  //! identifiers of the embedded frames.
  String toString() const override;

  //! Unsupported data "CHAP/" plus the element identifier.
  PropertyMap asProperties() const override;

  //! The first chapter of the tag with exactly this element identifier, or
  //! null.
  static ChapterFrame *findByElementID(const Tag *tag, const ByteVector &eID);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the frame header h.
  ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data, Header *h);

private:
  class ChapterFramePrivate;
  ChapterFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
