#ifndef ORVALO_COMMENTSFRAME_H
#define ORVALO_COMMENTSFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

class Tag;

//! A comment ("COMM"): an encoding byte, a 3-byte language code, a short
//! description ended by the encoding's delimiter, and the text.  Maps to
//! "COMMENT", or to "COMMENT:" plus the upper-cased description.
class ORVALO_EXPORT CommentsFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty "COMM" frame whose text fields are written in \a encoding.
  explicit CommentsFrame(String::Type encoding = String::Latin1);
  //! Whole frame bytes with a version 2.4 header.
  explicit CommentsFrame(const ByteVector &data);
  ~CommentsFrame() override;

  //! The text.
  String toString() const override;

  //! The three-letter ISO 639-2 language code, e.g. "eng".
  ByteVector language() const;
  //! Keeps at most the first 3 bytes; a language of any other length is
  //! written as "XXX".
  void setLanguage(const ByteVector &languageCode);

  //! The description that tells comments apart, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &s);

  //! The comment.
  String text() const;
  void setText(const String &s) override;

  //! The encoding of the description and the comment.
  String::Type textEncoding() const;
  //! Sets the encoding the description and the comment are written in.
  void setTextEncoding(String::Type encoding);

  PropertyMap asProperties() const override;

  //! The first COMM frame of the tag with exactly this description, or null.
  static CommentsFrame *findByDescription(const Tag *tag, const String &description);

protected:
  //! For the factory: takes ownership of the header read from the tag.
  CommentsFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  void addProperties(PropertyMap &properties) const override;

  class CommentsFramePrivate;
  CommentsFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
