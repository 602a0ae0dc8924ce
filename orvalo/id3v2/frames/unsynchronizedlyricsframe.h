#ifndef ORVALO_UNSYNCHRONIZEDLYRICSFRAME_H
#define ORVALO_UNSYNCHRONIZEDLYRICSFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

class Tag;

//! Unsynchronised lyrics or text ("USLT"): an encoding byte, a 3-byte
//! language, a short description and the text itself.  Maps to the property
//! "LYRICS", or "LYRICS:" plus the upper-cased description.
class ORVALO_EXPORT UnsynchronizedLyricsFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty "USLT" frame whose text fields are written in \a encoding.
  explicit UnsynchronizedLyricsFrame(String::Type encoding = String::Latin1);
  //! Whole frame bytes with a version 2.4 header.
  explicit UnsynchronizedLyricsFrame(const ByteVector &data);
  ~UnsynchronizedLyricsFrame() override;

  //! The text.
  String toString() const override;

  //! The three-letter ISO 639-2 language code, e.g. "eng".
  ByteVector language() const;
  //! Keeps at most the first 3 bytes; a language of any other length is
  //! written as "XXX".
  void setLanguage(const ByteVector &languageCode);

  //! The description that tells lyrics apart, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &description);

  //! The lyrics.
  String text() const;
  void setText(const String &text) override;

  //! The encoding of the description and the lyrics.
  String::Type textEncoding() const;
  //! Sets the encoding the description and the lyrics are written in.
  void setTextEncoding(String::Type encoding);

  PropertyMap asProperties() const override;

  //! The first USLT frame of the tag with exactly this description, or null.
  static UnsynchronizedLyricsFrame *findByDescription(const Tag *tag, const String &description);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  UnsynchronizedLyricsFrame(const ByteVector &data, Header *h);

private:
  void addProperties(PropertyMap &properties) const override;

  class UnsynchronizedLyricsFramePrivate;
  UnsynchronizedLyricsFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
