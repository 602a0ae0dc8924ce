#ifndef ORVALO_SYNCHRONIZEDLYRICSFRAME_H
#define ORVALO_SYNCHRONIZEDLYRICSFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/core/list.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! Synchronised lyrics or text ("SYLT"): pieces of text, each with the time
//! at which it starts.  Has no property mapping.
class ORVALO_EXPORT SynchronizedLyricsFrame : public Frame
{
  friend class FrameFactory;

public:
  //! Unit of the times; any byte read is kept.
  enum TimestampFormat : unsigned char {
    Unknown = 0x00,
    AbsoluteMpegFrames = 0x01,
    AbsoluteMilliseconds = 0x02
  };

  //! What the text is; any byte read is kept.
  enum Type : unsigned char {
    Other = 0x00,
    Lyrics = 0x01,
    TextTranscription = 0x02,
    Movement = 0x03,
    Events = 0x04,
    Chord = 0x05,
    Trivia = 0x06,
    WebpageUrls = 0x07,
    ImageUrls = 0x08
  };

  //! One piece of text and its time, in the unit of timestampFormat().
  struct SynchedText
  {
    //! The text \a str at \a ms.
    SynchedText(unsigned int ms, const String &str) : time(ms), text(str) {}
    //! The time, in the unit of the frame's timestampFormat().
    unsigned int time;
    //! The text shown from that time on.
    String text;
  };
  //! Texts in playing order.
  typedef List<SynchedText> SynchedTextList;

  //! An empty "SYLT" frame whose text is written in \a encoding.
  explicit SynchronizedLyricsFrame(String::Type encoding = String::Latin1);
  //! Whole frame bytes with a version 2.4 header.
  explicit SynchronizedLyricsFrame(const ByteVector &data);
  ~SynchronizedLyricsFrame() override;

  //! The description.
  String toString() const override;

  //! The encoding of the description and the texts.
  String::Type textEncoding() const;
  //! Sets the encoding the description and the texts are written in.
  void setTextEncoding(String::Type encoding);

  //! The three-letter ISO 639-2 language code.
  ByteVector language() const;
  //! Keeps at most the first 3 bytes.
  void setLanguage(const ByteVector &languageCode);

  //! The unit of the times.
  TimestampFormat timestampFormat() const;
  //! Sets the unit of the times.
  void setTimestampFormat(TimestampFormat f);

  //! What the text is.
  Type type() const;
  //! Sets what the text is.
  void setType(Type t);

  //! The description, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &description);

  //! The texts with their times.
  SynchedTextList synchedText() const;
  //! Replaces the texts.
  void setSynchedText(const SynchedTextList &texts);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  SynchronizedLyricsFrame(const ByteVector &data, Header *h);

private:
  class SynchronizedLyricsFramePrivate;
  SynchronizedLyricsFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
