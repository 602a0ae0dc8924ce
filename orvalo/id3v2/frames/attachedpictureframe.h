#ifndef ORVALO_ATTACHEDPICTUREFRAME_H
#define ORVALO_ATTACHEDPICTUREFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! An attached picture ("APIC"): MIME type, picture type, description and
//! the image bytes.  Listed in property maps as unsupported data "APIC" and
//! kept by Tag::setProperties.
class ORVALO_EXPORT AttachedPictureFrame : public Frame
{
  friend class FrameFactory;

public:
  //! The picture types of ID3v2; other byte values are kept as read.
  enum Type : unsigned char {
    Other = 0x00,
    FileIcon = 0x01,
    OtherFileIcon = 0x02,
    FrontCover = 0x03,
    BackCover = 0x04,
    LeafletPage = 0x05,
    Media = 0x06,
    LeadArtist = 0x07,
    Artist = 0x08,
    Conductor = 0x09,
    Band = 0x0A,
    Composer = 0x0B,
    Lyricist = 0x0C,
    RecordingLocation = 0x0D,
    DuringRecording = 0x0E,
    DuringPerformance = 0x0F,
    MovieScreenCapture = 0x10,
    ColouredFish = 0x11,
    Illustration = 0x12,
    BandLogo = 0x13,
    PublisherLogo = 0x14
  };

  //! An empty "APIC" frame of type Other, Latin-1 text.
  AttachedPictureFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit AttachedPictureFrame(const ByteVector &data);
  ~AttachedPictureFrame() override;

  //! The description and a space when there is one, then "[" MIME type "]".
  String toString() const override;

  //! The encoding of the description.
  String::Type textEncoding() const;
  //! Sets the encoding the description is written in.
  void setTextEncoding(String::Type t);

  //! The picture's MIME type, e.g. "image/jpeg".
  String mimeType() const;
  //! Sets the MIME type.
  void setMimeType(const String &m);

  //! What the picture shows.
  Type type() const;
  //! Sets what the picture shows.
  void setType(Type t);

  //! The description, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &desc);

  //! The image bytes.
  ByteVector picture() const;
  //! Sets the image bytes.
  void setPicture(const ByteVector &p);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  AttachedPictureFrame(const ByteVector &data, Header *h);
  //! Takes the header without reading a body.
  explicit AttachedPictureFrame(Header *h);

  //! The fields, shared with the version 2.2 subclass.
  class AttachedPictureFramePrivate;
  //! The fields, shared with the version 2.2 subclass.
  AttachedPictureFramePrivate *d;
};

//! A version 2.2 picture ("PIC"), whose image format is three characters
//! ("JPG", "PNG") instead of a MIME type.  Once read it is an ordinary APIC
//! frame with a version 2.4 header: it renders in the APIC layout.
class ORVALO_EXPORT AttachedPictureFrameV22 : public AttachedPictureFrame
{
  friend class FrameFactory;

public:
  ~AttachedPictureFrameV22() override;

protected:
  void parseFields(const ByteVector &data) override;

  //! For the factory: reads the PIC body, then replaces the header by an
  //! APIC header of the same size.
  AttachedPictureFrameV22(const ByteVector &data, Header *h);
};

} // namespace ID3v2
} // namespace Orvalo

#endif
