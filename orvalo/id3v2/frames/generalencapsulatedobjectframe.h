#ifndef ORVALO_GENERALENCAPSULATEDOBJECTFRAME_H
#define ORVALO_GENERALENCAPSULATEDOBJECTFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! A general encapsulated object ("GEOB"): any file, with its MIME type, file
//! name and a description.  Listed in property maps as unsupported data
//! "GEOB" and kept by Tag::setProperties.
class ORVALO_EXPORT GeneralEncapsulatedObjectFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty "GEOB" frame with Latin-1 text fields.
  GeneralEncapsulatedObjectFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit GeneralEncapsulatedObjectFrame(const ByteVector &data);
  ~GeneralEncapsulatedObjectFrame() override;

  //! "[" MIME type "]", then the file name and the quoted description when
  //! they are not empty.
  String toString() const override;

  //! The encoding of the file name and description.
  String::Type textEncoding() const;
  //! Sets the encoding the file name and description are written in.
  void setTextEncoding(String::Type encoding);

  //! The object's MIME type.
  String mimeType() const;
  //! Sets the MIME type.
  void setMimeType(const String &type);

  //! The object's file name, or empty.
  String fileName() const;
  //! Sets the file name.
  void setFileName(const String &name);

  //! The description that tells objects apart, or empty.
  String description() const;
  //! Sets the description.
  void setDescription(const String &desc);

  //! The object's bytes.
  ByteVector object() const;
  //! Sets the object's bytes.
  void setObject(const ByteVector &data);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  GeneralEncapsulatedObjectFrame(const ByteVector &data, Header *h);

private:
  class GeneralEncapsulatedObjectFramePrivate;
  GeneralEncapsulatedObjectFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
