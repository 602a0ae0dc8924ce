/*
 * Does the work common to all frames: it owns the header, cuts the content out of the raw bytes
 * and leaves its meaning to subclasses. Reading goes from parse() through fieldData(), which
 * removes flag bytes and inflates, to the virtual parseFields(); render() takes the opposite way
 * through renderFields(). FrameExtras handles the bytes that header flags put before the content,
 * in the order of each tag version. The header must therefore be filled before the body is read,
 * and hold the target version before the frame is rendered.
 */
#include "orvalo/id3v2/id3v2frame.h"

#include <algorithm>

#include "orvalo/core/poolallocator.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/core/zlibinflate_p.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "orvalo/id3v2/id3v2synchdata_p.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

namespace {

// Inflating a frame may give at most this many bytes per compressed byte,
// plus a little: real compressed frames are text or already-compressed
// images, and the bound keeps a tag of hostile frames (deflate reaches
// ratios of 1000:1) from taking far more memory than the file.
const unsigned int maxInflationRatio = 32;
// Gives very small bodies room: 10 compressed bytes may inflate to 10 * 32 + 256 = 576 bytes.
const unsigned int inflationSlack = 256;

} // namespace

const ByteVector &textDelimiterOf(String::Type t)
{
  // Read for every text field: made once, shared afterwards.
  static const ByteVector wide(2, 0);
  static const ByteVector narrow(1, 0);
  return textDelimiterSize(t) == 2 ? wide : narrow;
}

// Here UTF16 as a result means that no byte order mark was found, including when the field is
// shorter than 2 bytes.
String::Type byteOrderOf(const ByteVector &field)
{
  if(field.size() >= 2) {
    const unsigned short mark = field.toUShort(true);
    if(mark == 0xFEFF)
      return String::UTF16BE;
    if(mark == 0xFFFE)
      return String::UTF16LE;
  }
  return String::UTF16;
}

// A field with its own mark is decoded by that mark. Without one, follow decides, and anything
// other than UTF16BE counts as little-endian.
String decodeUTF16Field(const ByteVector &field, String::Type follow)
{
  if(byteOrderOf(field) != String::UTF16)
    return String(field, String::UTF16);
  return String(field, follow == String::UTF16BE ? String::UTF16BE : String::UTF16LE);
}

////////////////////////////////////////////////////////////////////////////////
// FrameExtras
////////////////////////////////////////////////////////////////////////////////

FrameExtras::Flags FrameExtras::flagsOf(const Frame::Header *h)
{
  Flags f;
  f.grouping = h->groupingIdentity();
  f.compression = h->compression();
  f.encryption = h->encryption();
  f.dataLengthIndicator = h->dataLengthIndicator();
  return f;
}

FrameExtras::Extras FrameExtras::read(const ByteVector &body, unsigned int version,
                                      const Flags &flags)
{
  return read(body, 0, body.size(), version, flags);
}

FrameExtras::Extras FrameExtras::read(const ByteVector &data, unsigned int offset,
                                      unsigned int size, unsigned int version, const Flags &flags)
{
  Extras e;
  auto takeByte = [&](bool &has, unsigned char &value) {
    if(e.size < size) {
      has = true;
      value = static_cast<unsigned char>(data[static_cast<int>(offset + e.size)]);
    }
    e.size += 1;
  };
  auto takeLength = [&](bool synchSafe) {
    if(e.size + 4 <= size) {
      e.hasLength = true;
      e.length =
          synchSafe ? SynchData::toUInt(data, offset + e.size) : data.toUInt(offset + e.size, true);
    }
    e.size += 4;
  };

  if(version < 3)
    return e;

  // Version 2.3 puts a plain length first, then method and group. Version 2.4 puts group and
  // method first and ends with a synch-safe length.
  if(version == 3) {
    if(flags.compression)
      takeLength(false);
    if(flags.encryption)
      takeByte(e.hasMethod, e.method);
    if(flags.grouping)
      takeByte(e.hasGroup, e.group);
  }
  else {
    if(flags.grouping)
      takeByte(e.hasGroup, e.group);
    if(flags.encryption)
      takeByte(e.hasMethod, e.method);
    if(flags.compression || flags.dataLengthIndicator)
      takeLength(true);
  }
  return e;
}

// Must mirror the order in read(). A length of 256 is written as 00 00 01 00 for version 2.3 and
// as 00 00 02 00 for 2.4, where each byte carries 7 bits.
ByteVector FrameExtras::render(const Extras &e, unsigned int version, const Flags &flags)
{
  ByteVector v;
  if(version < 3)
    return v;

  if(version == 3) {
    if(flags.compression)
      v.append(ByteVector::fromUInt(e.length, true));
    if(flags.encryption)
      v.append(static_cast<char>(e.method));
    if(flags.grouping)
      v.append(static_cast<char>(e.group));
  }
  else {
    if(flags.grouping)
      v.append(static_cast<char>(e.group));
    if(flags.encryption)
      v.append(static_cast<char>(e.method));
    if(flags.compression || e.hasLength)
      v.append(SynchData::fromUInt(e.length));
  }
  return v;
}

////////////////////////////////////////////////////////////////////////////////
// Frame
////////////////////////////////////////////////////////////////////////////////

const ByteVector &frameIDOf(const Frame *frame)
{
  // Read for every frame many times over: straight from the records.
  const Frame::Header *header = frame->d->header;
  return header ? header->d->frameID : frameIDOf(header);
}

void *Frame::operator new(std::size_t size) { return allocatePooled(size); }

// The virtual destructor makes size that of the complete object, matching the size given to
// operator new.
void Frame::operator delete(void *block, std::size_t size) noexcept { releasePooled(block, size); }

// The pooled operator new hides the global placement form, so the class declares its own; its
// matching delete has no memory to release.
void *Frame::operator new(std::size_t, void *place) noexcept { return place; }

void Frame::operator delete(void *, void *) noexcept {}

// Reads the header only. A virtual call from here would not reach a subclass, so subclass
// constructors start the body parsing themselves.
Frame::Frame(const ByteVector &data) : d(new FramePrivate()) { d->header = new Header(data, 4U); }

Frame::Frame(Header *h) : d(new FramePrivate()) { d->header = h; }

Frame::~Frame()
{
  delete d->header;
  delete d;
}

ByteVector Frame::frameID() const { return d->header ? d->header->frameID() : ByteVector(); }

unsigned int Frame::size() const { return d->header ? d->header->frameSize() : 0; }

unsigned int Frame::headerSize() { return Header::size(); }

unsigned int Frame::headerSize(unsigned int version) { return Header::size(version); }

void Frame::setData(const ByteVector &data) { parse(data); }

void Frame::setText(const String &) {}

ByteVector Frame::render() const
{
  // The fields come first because the header records their size. This updates the header even
  // though the method is const, so size() afterwards reports the rendered body.
  const ByteVector fields = renderFields();
  d->header->setFrameSize(fields.size());
  return d->header->render() + fields;
}

Frame::Header *Frame::header() const { return d->header; }

ByteVector Frame::textDelimiter(String::Type t) { return textDelimiterOf(t); }

PropertyMap Frame::asProperties() const
{
  PropertyMap m;
  m.unsupportedData().append(String(frameID(), String::Latin1));
  return m;
}

void Frame::addProperties(PropertyMap &properties) const { properties.merge(asProperties()); }

String::Type Frame::checkEncoding(const StringList &fields, String::Type encoding)
{
  return checkEncoding(fields, encoding, 4);
}

// Latin-1 is kept only if every field fits it: "é" does, while a Cyrillic letter moves all fields
// to UTF-8 in version 2.4 and to UTF-16 in older ones.
String::Type Frame::checkEncoding(const StringList &fields, String::Type encoding,
                                  unsigned int version)
{
  if((encoding == String::UTF16BE || encoding == String::UTF8) && version != 4)
    return String::UTF16;

  // UTF-16LE, or a byte read from a file, is no ID3v2 encoding; writing it
  // would give a frame no reader can decode.
  if(encoding != String::Latin1 && encoding != String::UTF16 && encoding != String::UTF16BE &&
     encoding != String::UTF8)
    return String::UTF16;

  if(encoding != String::Latin1)
    return encoding;

  for(const auto &field : fields) {
    if(!field.isLatin1())
      return version == 4 ? String::UTF8 : String::UTF16;
  }
  return String::Latin1;
}

void Frame::setHeader(Header *h, bool deleteCurrent)
{
  // With deleteCurrent false the caller must look after the old header. Passing the header already
  // in place must not delete it, as it is stored again below.
  if(deleteCurrent && d->header != h)
    delete d->header;
  d->header = h;
}

void Frame::parse(const ByteVector &data)
{
  // Reuses the header object, so pointers from header() stay valid. fieldData() depends on the
  // size and flags read here.
  if(d->header)
    d->header->setData(data, 4U);
  else
    d->header = new Header(data, 4U);

  parseFields(fieldData(data));
}

// Needs a header already parsed from the same bytes. If it states 500 bytes but only 100 follow
// it, the body is those 100.
ByteVector Frame::fieldData(const ByteVector &frameData) const
{
  const Header *h = d->header;
  const Header::HeaderPrivate *hd = h->d;
  const unsigned int headerSize = Header::size(hd->version);
  if(frameData.size() <= headerSize)
    return ByteVector();

  // Never reach behind the frame: the data may run on to the end of the tag.
  // The content is cut out once, straight from the frame's data.
  const unsigned int bodySize =
      std::min<unsigned int>(hd->frameSize, frameData.size() - headerSize);

  // Most frames have no flag that puts bytes in front of the content.
  if(!hd->groupingIdentity && !hd->compression && !hd->encryption && !hd->dataLengthIndicator)
    return bodySize == 0 ? ByteVector() : frameData.mid(headerSize, bodySize);

  // An encrypted body cannot be decoded; it is kept whole, flag bytes
  // included, so that it can be written back as it was.
  if(h->encryption())
    return frameData.mid(headerSize, bodySize);

  const FrameExtras::Extras extras =
      FrameExtras::read(frameData, headerSize, bodySize, h->version(), FrameExtras::flagsOf(h));
  // Covers both flag bytes that are cut off and flag bytes that fill the body exactly, leaving no
  // content.
  if(extras.size >= bodySize)
    return ByteVector();

  const unsigned int contentStart = headerSize + extras.size;
  const unsigned int contentSize = bodySize - extras.size;

  if(h->compression()) {
    // A stated length that differs from what inflates is accepted.
    const unsigned long long bound =
        static_cast<unsigned long long>(contentSize) * maxInflationRatio + inflationSlack;
    // The bound is computed in 64 bits, because 32 times a content of 134217728 bytes or more no
    // longer fits in 32.
    const unsigned int maxSize =
        static_cast<unsigned int>(std::min<unsigned long long>(bound, zlib::maxDecompressedSize));
    return zlib::decompress(frameData.mid(contentStart, contentSize), maxSize);
  }

  // The stated length can only shorten the content: of 30 bytes a length of 20 keeps 20, and a
  // length of 50 keeps 30.
  return frameData.mid(contentStart,
                       extras.hasLength ? std::min(extras.length, contentSize) : contentSize);
}

// Moves *position behind the delimiter on success, also for an empty field. If no delimiter is
// found, it returns an empty string and leaves *position alone, so an unchanged position is how
// callers can tell the two apart.
String Frame::readStringField(const ByteVector &data, String::Type encoding, int *position)
{
  const int start = position ? *position : 0;
  if(start < 0 || static_cast<unsigned int>(start) >= data.size())
    return String();

  const ByteVector &delimiter = textDelimiterOf(encoding);
  // Aligning to the delimiter size keeps a 2-byte delimiter from matching across two UTF-16 units.
  const int end = data.find(delimiter, start, delimiter.size());
  if(end < start)
    return String();

  const ByteVector bytes = data.mid(start, end - start);
  String str;
  if(encoding == String::Latin1)
    str = ID3v2::Tag::latin1StringHandler()->parse(bytes);
  else if(encoding == String::UTF16)
    str = decodeUTF16Field(bytes);
  else
    str = String(bytes, encoding);

  if(position)
    *position = end + static_cast<int>(delimiter.size());
  return str;
}

// Uses the version in the frame's header, so the same text can be written in different encodings
// for different tag versions; without a header 2.4 is assumed.
String::Type Frame::checkTextEncoding(const StringList &fields, String::Type encoding) const
{
  return checkEncoding(fields, encoding, d->header ? d->header->version() : 4);
}

} // namespace ID3v2
} // namespace Orvalo
