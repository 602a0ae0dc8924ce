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

  struct SynchedText
  {
    SynchedText(unsigned int ms, const String &str) : time(ms), text(str) {}
    unsigned int time;
    String text;
  };
  typedef List<SynchedText> SynchedTextList;

  explicit SynchronizedLyricsFrame(String::Type encoding = String::Latin1);
  //! Whole frame bytes with a version 2.4 header.
  explicit SynchronizedLyricsFrame(const ByteVector &data);
  ~SynchronizedLyricsFrame() override;

  //! The description.
  String toString() const override;

  String::Type textEncoding() const;
  void setTextEncoding(String::Type encoding);

  ByteVector language() const;
  //! Keeps at most the first 3 bytes.
  void setLanguage(const ByteVector &languageCode);

  TimestampFormat timestampFormat() const;
  void setTimestampFormat(TimestampFormat f);

  Type type() const;
  void setType(Type t);

  String description() const;
  void setDescription(const String &description);

  SynchedTextList synchedText() const;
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
