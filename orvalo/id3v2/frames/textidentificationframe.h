#ifndef ORVALO_TEXTIDENTIFICATIONFRAME_H
#define ORVALO_TEXTIDENTIFICATIONFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

class Tag;

//! Property key -> involved-people role text of a TIPL frame.
typedef Map<String, String> KeyConversionMap;

//! A text frame: identifiers starting with 'T', and "WFED", "MVNM", "MVIN"
//! and "GRP1".  The body is an encoding byte followed by one or more fields
//! in that encoding, separated by the encoding's delimiter.
//!
//! The involved-people frames TIPL (roles) and TMCL (instruments) hold their
//! fields in pairs: role or instrument, then the people joined with ",".
//!
//! Rendering widens the encoding when a field needs it (UTF-8 in version
//! 2.4, UTF-16 in 2.3) and writes UTF-16 for encodings that version 2.3
//! lacks; the stored encoding is not changed.
class ORVALO_EXPORT TextIdentificationFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty frame \a type (e.g. "TIT2") whose fields are written in \a encoding.
  TextIdentificationFrame(const ByteVector &type, String::Type encoding);
  //! Whole frame bytes with a version 2.4 header.
  explicit TextIdentificationFrame(const ByteVector &data);
  ~TextIdentificationFrame() override;

  //! Replaces the fields by \a l.
  void setText(const StringList &l);
  void setText(const String &s) override;

  //! The fields joined with one space.
  String toString() const override;

  //! The encoding the fields were read in, or are to be written in.
  String::Type textEncoding() const;
  //! Sets the encoding to write the fields in; it is widened when a field needs more.
  void setTextEncoding(String::Type encoding);

  //! The fields, in order.
  StringList fieldList() const;

  PropertyMap asProperties() const override;

  //! New TIPL and TMCL frames for the involved-people and "PERFORMER:"
  //! entries of a property map; other entries are skipped.  The caller owns
  //! the frame.
  static TextIdentificationFrame *createTIPLFrame(const PropertyMap &properties);
  //! The TMCL frame for the "PERFORMER:" entries of \a properties; the caller owns it.
  static TextIdentificationFrame *createTMCLFrame(const PropertyMap &properties);

  //! The property keys of TIPL roles ("ARRANGER", "ENGINEER", "PRODUCER",
  //! "DJMIXER", "MIXER") mapped to the role texts of the frame.
  static const KeyConversionMap &involvedPeopleMap();

protected:
  //! For the factory: takes ownership of the header read from the tag.
  TextIdentificationFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! The properties of a TIPL frame: each role's key with its people.
  PropertyMap makeTIPLProperties() const;
  //! The properties of a TMCL frame: "PERFORMER:" plus the instrument, with the players.
  PropertyMap makeTMCLProperties() const;

private:
  void addProperties(PropertyMap &properties) const override;

  class TextIdentificationFramePrivate;
  TextIdentificationFramePrivate *d;
};

//! A user-defined text frame ("TXXX"): the first field is the description,
//! the fields after it are the values.  A frame read from bytes always holds
//! a description and at least one value.  Maps to the upper-cased
//! description, or to a fixed key for the MusicBrainz, AcoustID and MusicIP
//! descriptions ("MUSICBRAINZ ALBUM ID" gives "MUSICBRAINZ_ALBUMID").
class ORVALO_EXPORT UserTextIdentificationFrame : public TextIdentificationFrame
{
  friend class FrameFactory;

public:
  //! An empty description and one empty value.
  explicit UserTextIdentificationFrame(String::Type encoding = String::Latin1);
  //! A frame with \a description and \a values, written in \a encoding.
  UserTextIdentificationFrame(const String &description, const StringList &values,
                              String::Type encoding = String::UTF8);
  //! Whole frame bytes with a version 2.4 header.
  explicit UserTextIdentificationFrame(const ByteVector &data);
  ~UserTextIdentificationFrame() override;

  //! "[description] " and the values joined with one space.
  String toString() const override;

  //! The description, or empty.
  String description() const;
  //! Sets the description; the values stay.
  void setDescription(const String &s);

  //! The values follow the description, which is kept.
  void setText(const String &text) override;
  //! Replaces the values; the description stays.
  void setText(const StringList &fields);

  PropertyMap asProperties() const override;

  //! The first TXXX frame of the tag with exactly this description, or null.
  static UserTextIdentificationFrame *find(const Tag *tag, const String &description);

protected:
  //! For the factory: takes ownership of the header read from the tag.
  UserTextIdentificationFrame(const ByteVector &data, Header *h);

private:
  void addProperties(PropertyMap &properties) const override;
  void checkFields();

  class UserTextIdentificationFramePrivate;
  UserTextIdentificationFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
