#ifndef ORVALO_URLLINKFRAME_H
#define ORVALO_URLLINKFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

class Tag;

//! A URL frame (identifiers starting with 'W'): the whole body is the URL in
//! Latin-1, without terminator.
class ORVALO_EXPORT UrlLinkFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Whole frame bytes with a version 2.4 header.
  explicit UrlLinkFrame(const ByteVector &data);
  ~UrlLinkFrame() override;

  //! The URL, as Latin-1 text.
  virtual String url() const;
  //! Sets the URL.
  virtual void setUrl(const String &s);

  //! Sets the URL.
  void setText(const String &s) override;
  //! The URL.
  String toString() const override;

  PropertyMap asProperties() const override;

protected:
  //! For the factory: takes ownership of the header read from the tag.
  UrlLinkFrame(const ByteVector &data, Header *h);
  //! Takes ownership of the header and reads nothing.
  explicit UrlLinkFrame(Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UrlLinkFramePrivate;
  UrlLinkFramePrivate *d;
};

//! A user-defined URL frame ("WXXX"): an encoding byte, a description in
//! that encoding and its delimiter, then the URL in Latin-1.  Maps to "URL",
//! or to "URL:" plus the upper-cased description.
class ORVALO_EXPORT UserUrlLinkFrame : public UrlLinkFrame
{
  friend class FrameFactory;

public:
  //! An empty "WXXX" frame whose description is written in \a encoding.
  explicit UserUrlLinkFrame(String::Type encoding = String::Latin1);
  //! Whole frame bytes with a version 2.4 header.
  explicit UserUrlLinkFrame(const ByteVector &data);
  ~UserUrlLinkFrame() override;

  //! "[description] " followed by the URL.
  String toString() const override;

  //! The encoding of the description.
  String::Type textEncoding() const;
  //! Sets the encoding the description is written in.
  void setTextEncoding(String::Type encoding);

  //! The description that tells links apart, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &s);

  PropertyMap asProperties() const override;

  //! The first WXXX frame of the tag with exactly this description, or null.
  static UserUrlLinkFrame *find(const Tag *tag, const String &description);

protected:
  //! For the factory: takes ownership of the header read from the tag.
  UserUrlLinkFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UserUrlLinkFramePrivate;
  UserUrlLinkFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
