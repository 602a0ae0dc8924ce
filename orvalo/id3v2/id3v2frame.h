#ifndef ORVALO_ID3V2FRAME_H
#define ORVALO_ID3V2FRAME_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/string.h"

#include <cstddef>

namespace Orvalo {
namespace ID3v2 {

class Tag;
class FrameFactory;
class TableOfContentsFrame;
class ChapterFrame;
class UnknownFrame;

//! One ID3v2 frame: a small header (identifier, size, flags) and a body whose
//! layout depends on the identifier.  Concrete classes read the body in
//! parseFields() and produce it in renderFields().
//!
//! Reading undoes what the header announces: a data-length indicator is
//! skipped, a zlib-compressed body is inflated, and the group and encryption
//! method bytes are not part of the body.  Writing produces a plain frame:
//! nothing is compressed or unsynchronised and the flags are clear.  The one
//! exception is an encrypted frame (kept as an UnknownFrame), which cannot be
//! decoded and is written back with its encryption, grouping, compression and
//! data-length flags and bytes, so that it never claims to be plain.
class ORVALO_EXPORT Frame
{
  friend class Tag;
  friend class FrameFactory;
  friend class TableOfContentsFrame;
  friend class ChapterFrame;
  friend const ByteVector &frameIDOf(const Frame *frame);

public:
  //! The frame header; declared below.
  class Header;

  virtual ~Frame();

  //! Frames, of every class, come from the library's per-thread pool of
  //! small blocks: a tag holds dozens.  A frame made with new and handed to
  //! a tag is deleted by the tag; the virtual destructor gives the operator
  //! the size of the frame's own class.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new() of the same \a size.
  static void operator delete(void *block, std::size_t size) noexcept;
  //! Constructs a frame in storage the caller provides.
  static void *operator new(std::size_t size, void *place) noexcept;
  //! Matches the placement form: there is nothing to give back.
  static void operator delete(void *block, void *place) noexcept;

  //! The header's identifier, or empty without header.
  ByteVector frameID() const;
  //! The body size as stored in the header, or 0 without header.
  unsigned int size() const;

  //! The size of a version 2.3 or 2.4 frame header: 10 bytes.
  static unsigned int headerSize();
  //! The size of a frame header of \a version: 6 bytes before 2.3, else 10.
  static unsigned int headerSize(unsigned int version);

  //! Parses whole frame bytes with a version 2.4 header.
  void setData(const ByteVector &data);

  //! Sets the frame's main text, where it has one; the base ignores it.
  virtual void setText(const String &text);
  //! The frame's content as one line of text, for display.
  virtual String toString() const = 0;

  //! Header and body; the header's size is set to the body's size.
  ByteVector render() const;

  //! The frame's header; owned by the frame.
  Header *header() const;

  //! The zero bytes that end a string in the given encoding.
  static ByteVector textDelimiter(String::Type t);

  //! "PERFORMER:", the start of property keys that credit a performer (TMCL).
  static const String instrumentPrefix;
  //! "COMMENT:", the start of property keys of comments with a description.
  static const String commentPrefix;
  //! "LYRICS:", the start of property keys of lyrics with a description.
  static const String lyricsPrefix;
  //! "URL:", the start of property keys of user links with a description.
  static const String urlPrefix;

  //! The frame as property-map entries.  The base lists the identifier as
  //! unsupported data; classes that map to keys override it.
  virtual PropertyMap asProperties() const;

  //! Property key of a frame identifier (the date frames of older versions all
  //! give "DATE"), or empty.
  static String frameIDToKey(const ByteVector &id);
  //! Frame identifier of a property key (any case), or empty.
  static ByteVector keyToFrameID(const String &key);
  //! Property key of a TXXX description, or the upper-cased description.
  static String txxxToKey(const String &description);
  //! TXXX description of a property key, or the key unchanged.
  static String keyToTXXX(const String &key);

  //! Sorts properties into the involved-people roles (TIPL), the performer
  //! credits (TMCL) and the rest, which map to one frame per key.
  static void splitProperties(const PropertyMap &original, PropertyMap &singleFrameProperties,
                              PropertyMap &tiplProperties, PropertyMap &tmclProperties);

  //! A new frame for one property key and its values, owned by the caller.
  static Frame *createTextualFrame(const String &key, const StringList &values);

  //! The encoding to write fields with: version 2.3 knows neither UTF-8 nor
  //! UTF-16BE, and Latin-1 is widened when a field needs more.
  static String::Type checkEncoding(const StringList &fields, String::Type encoding);
  //! The same for a frame of ID3v2 \a version.
  static String::Type checkEncoding(const StringList &fields, String::Type encoding,
                                    unsigned int version);

protected:
  //! A frame whose header is read from the start of \a data as version 2.4.
  explicit Frame(const ByteVector &data);
  //! A frame with header \a h, which it owns.
  explicit Frame(Header *h);

  //! Replaces the header by \a h (owned from now); the old one is deleted when \a deleteCurrent is
  //! true.
  void setHeader(Header *h, bool deleteCurrent = true);

  //! Reads the header and then, through parseFields(), the body from whole frame bytes.
  void parse(const ByteVector &data);
  //! Reads the body; \a data is the body alone, already inflated.
  virtual void parseFields(const ByteVector &data) = 0;
  //! The body in the layout of the frame's version.
  virtual ByteVector renderFields() const = 0;

  //! The body of a frame whose bytes start at its header: clipped to the
  //! frame, behind the bytes the flags add, inflated when compressed.
  ByteVector fieldData(const ByteVector &frameData) const;

  //! Reads a string that ends with the encoding's delimiter from *position
  //! (0 when null) and moves the position behind the delimiter.  Without a
  //! delimiter the result is empty and the position stays.
  String readStringField(const ByteVector &data, String::Type encoding, int *position = nullptr);

  //! checkEncoding() for the version of this frame's header.
  String::Type checkTextEncoding(const StringList &fields, String::Type encoding) const;

private:
  Frame(const Frame &) = delete;
  Frame &operator=(const Frame &) = delete;

  //! Adds the entries of asProperties() to \a properties, as merging them
  //! would.  Tag::properties() gathers a tag this way; the frames that make
  //! up most tags (text, comment, lyrics) add their entry directly instead of
  //! building a map each.  A class derived from one of those that maps to
  //! other entries overrides this as well as asProperties().
  virtual void addProperties(PropertyMap &properties) const;

  class FramePrivate;
  FramePrivate *d;
};

//! The header of a frame.  Version 2.2 headers are 6 bytes (3-byte identifier,
//! 3-byte size, no flags); 2.3 and 2.4 headers are 10 bytes with two flag
//! bytes, and 2.4 stores the size synch-safe.
class ORVALO_EXPORT Frame::Header
{
public:
  //! The header at the start of \a data, version 2.4 when \a synchSafeInts is true, else 2.3.
  Header(const ByteVector &data, bool synchSafeInts);
  //! The header at the start of \a data in the layout of \a version (2, 3 or 4); fewer bytes
  //! than a header give an empty identifier or size 0.  Pass the version as unsigned (4U): a
  //! plain int would be ambiguous with the bool form.
  explicit Header(const ByteVector &data, unsigned int version = 4);
  virtual ~Header();

  //! Headers come from the library's per-thread pool of small blocks, as
  //! frames do: each frame has one.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new() of the same \a size.
  static void operator delete(void *block, std::size_t size) noexcept;
  //! Constructs a header in storage the caller provides.
  static void *operator new(std::size_t size, void *place) noexcept;
  //! Matches the placement form: there is nothing to give back.
  static void operator delete(void *block, void *place) noexcept;

  //! Reads the header again, as the constructor of the same form does.
  void setData(const ByteVector &data, bool synchSafeInts);
  //! Reads the header again, as the constructor of the same form does.
  void setData(const ByteVector &data, unsigned int version = 4);

  //! The identifier: 3 bytes for version 2.2, else 4.
  ByteVector frameID() const;
  //! Keeps at most the first 4 bytes.
  void setFrameID(const ByteVector &id);

  //! The body size as stored: the bytes behind the header.
  unsigned int frameSize() const;
  //! Sets the body size that render() writes.
  void setFrameSize(unsigned int size);

  //! The ID3v2 version the header is laid out in.
  unsigned int version() const;
  //! Sets the version whose layout render() and size() use.
  void setVersion(unsigned int version);

  //! 10, the size of a version 2.3 or 2.4 header.
  static unsigned int size();
  //! The size of a header of \a version: 6 before 2.3, else 10.
  static unsigned int size(unsigned int version);

  //! True when the frame is to be discarded once the tag is changed.
  bool tagAlterPreservation() const;
  //! Sets whether the frame is discarded once the tag is changed.
  void setTagAlterPreservation(bool discard);
  //! True when the frame is to be discarded once the audio is changed.
  bool fileAlterPreservation() const;
  //! The same as fileAlterPreservation().
  bool frameAlterPreservation() const;
  //! True when the frame is marked read-only.
  bool readOnly() const;
  //! True when a group symbol byte follows the header.
  bool groupingIdentity() const;
  //! True when the body is zlib-compressed.
  bool compression() const;
  //! True when the body is encrypted.
  bool encryption() const;
  //! True when the frame is unsynchronised (version 2.4).
  bool unsynchronisation() const;
  //! The same as unsynchronisation(); kept for older callers.
  bool unsycronisation() const;
  //! True when a data-length field follows the header (version 2.4).
  bool dataLengthIndicator() const;

  //! Identifier, size (plain for version 2.3, synch-safe otherwise) and the
  //! flag bytes: clear, except for an encrypted frame, which keeps the flags
  //! its body still needs.
  ByteVector render() const;

private:
  friend class Frame;
  friend class UnknownFrame;
  friend const ByteVector &frameIDOf(const Header *header);
  friend const ByteVector &frameIDOf(const Frame *frame);

  Header(const Header &) = delete;
  Header &operator=(const Header &) = delete;

  //! Marks an encrypted frame whose body is written back as it was read, so
  //! that render() keeps the flags that body needs.
  void setKeepsEncryptedBody(bool keep);

  class HeaderPrivate;
  HeaderPrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
