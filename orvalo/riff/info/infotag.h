#ifndef ORVALO_INFOTAG_H
#define ORVALO_INFOTAG_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/map.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"

namespace Orvalo {
namespace RIFF {
namespace Info {

//! Field identifiers (four bytes each) and their texts, ordered by identifier.
typedef Map<ByteVector, String> FieldListMap;

//! The codec of the INFO texts.
/*!
 * The default reads and writes UTF-8, which is what current writers use; a
 * program whose files hold a legacy code page derives from this class and
 * installs an instance with Tag::setStringHandler().
 */
class ORVALO_EXPORT StringHandler
{
public:
  //! The default handler: Latin-1.
  StringHandler();
  virtual ~StringHandler();

  //! The text of a field's bytes, up to the first zero byte.
  virtual String parse(const ByteVector &data) const;

  //! The bytes of \a s, without a terminator.
  virtual ByteVector render(const String &s) const;

private:
  StringHandler(const StringHandler &) = delete;
  StringHandler &operator=(const StringHandler &) = delete;
};

//! The tag in a WAV file's "LIST" chunk of type "INFO".
/*!
 * Layout: "INFO", then sub-chunks: a 4-byte field identifier, a 4-byte
 * little-endian size, that many bytes of zero-terminated text, and a pad
 * byte when the size is odd.  Identifiers are four printable characters;
 * others are neither read nor stored.  A later field with an identifier
 * already read replaces the earlier one.  Reading stops at the first
 * sub-chunk that claims more than the chunk holds, keeping the fields before
 * it.
 *
 * The basic fields are "INAM" (title), "IART" (artist), "IPRD" (album),
 * "ICMT" (comment), "IGNR" (genre), "ICRD" (year: its first four digits) and
 * "IPRT" (track).
 */
class ORVALO_EXPORT Tag : public Orvalo::Tag
{
public:
  //! An empty tag.
  Tag();
  //! Parses the data of an INFO list chunk (starting with "INFO").
  explicit Tag(const ByteVector &data);
  ~Tag() override;

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  //! The first four characters of "ICRD" as a number; 0 when they are none.
  unsigned int year() const override;
  unsigned int track() const override;

  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  //! 0 removes the field.
  void setYear(unsigned int i) override;
  //! 0 removes the field.
  void setTrack(unsigned int i) override;

  bool isEmpty() const override;

  //! A shared copy of every field.
  FieldListMap fieldListMap() const;

  //! The text of field \a id, or an empty string.
  String fieldText(const ByteVector &id) const;
  //! Stores \a s as field \a id; an empty \a s removes the field.  Ignored
  //! unless \a id is four printable characters.
  void setFieldText(const ByteVector &id, const String &s);
  //! Removes field \a id, if there is one.
  void removeField(const ByteVector &id);

  //! The chunk data: "INFO" and one sub-chunk per field whose text renders
  //! to some bytes.  Empty when no field does, so that no empty list is
  //! written.
  ByteVector render() const;

  //! Installs \a handler (not owned; it must outlive its use) for every INFO
  //! tag; null restores the default.  Process-wide: set it before reading.
  static void setStringHandler(const StringHandler *handler);

protected:
  //! Reads the fields from the data of a "LIST" chunk of type "INFO".
  void parse(const ByteVector &data);

private:
  class TagPrivate;
  TagPrivate *d;
};

} // namespace Info
} // namespace RIFF
} // namespace Orvalo

#endif
