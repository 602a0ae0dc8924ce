#include "orvalo/asf/asfobjects_p.h"

#include "orvalo/asf/asfattribute_p.h"
#include "orvalo/asf/asfguid_p.h"
#include "orvalo/asf/asftag.h"
#include "orvalo/core/bytereader_p.h"

namespace Orvalo {
namespace ASF {

namespace {

// GUID and 64-bit size.
const unsigned int objectHeaderSize = 24;
// The header object's GUID, size, object count and two reserved bytes.
const unsigned int headerStartSize = 30;
// The file size field of the file properties object, behind its GUID, size
// and file id.
const unsigned int fileSizeOffset = 24 + 16;
// Record counts are 16-bit.
const unsigned int maxRecords = 0xFFFF;

ByteVector objectBytes(const ByteVector &guid, const ByteVector &data)
{
  ByteVector v(guid);
  v.append(ByteVector::fromLongLong(static_cast<long long>(data.size()) + objectHeaderSize, false));
  v.append(data);
  return v;
}

void readContentDescription(const ByteVector &data, Tag *tag)
{
  ByteReader r(data);
  unsigned int lengths[5];
  for(unsigned int &length : lengths)
    length = r.u16le();
  String strings[5];
  for(unsigned int i = 0; i < 5 && r.ok(); ++i)
    strings[i] = AttributeReader::text(r.bytes(lengths[i]));
  tag->setTitle(strings[0]);
  tag->setArtist(strings[1]);
  tag->setCopyright(strings[2]);
  tag->setComment(strings[3]);
  tag->setRating(strings[4]);
}

void readRecords(const ByteVector &data, int kind, Tag *tag)
{
  ByteReader r(data);
  unsigned int count = r.u16le();
  // Each record takes at least its fixed fields, so a count is no reason to
  // loop past the bytes.
  while(r.ok() && count-- > 0) {
    String name;
    Attribute attribute;
    const AttributeReader::Result result = AttributeReader::read(r, kind, name, attribute);
    if(result == AttributeReader::Stop)
      break;
    if(result == AttributeReader::Read)
      tag->addAttribute(name, attribute);
  }
}

// Walks the objects in \a bytes: each must hold at least its own header and
// end inside the bytes, so every step advances.
bool walk(const ByteVector &bytes, unsigned int count, bool topLevel, Header &header, Tag *tag,
          ByteVector *records, std::vector<Header::Object> &objects, ByteVector &tail)
{
  ByteReader r(bytes);
  unsigned int read = 0;
  while(!r.atEnd() && (!topLevel || read < count)) {
    // A few stray bytes behind the last object of the header are kept.
    if(topLevel && r.remaining() < objectHeaderSize)
      break;
    const unsigned int start = r.position();
    const ByteVector guid = r.bytes(16);
    const unsigned long long size = r.u64le();
    if(!r.ok() || size < objectHeaderSize || size - objectHeaderSize > r.remaining())
      return false;
    const ByteVector data = r.bytes(size - objectHeaderSize);
    ++read;

    Header::Object object;
    object.bytes = bytes.mid(start, static_cast<unsigned int>(size));
    bool found = false;
    const auto first = [&](Header::Kind kind) {
      for(const Header::Object &o : objects) {
        if(o.kind == kind)
          return false;
      }
      return true;
    };
    if(topLevel) {
      if(guid == Guid::fileProperties)
        header.fileProperties = data;
      else if(guid == Guid::streamProperties)
        header.streamProperties.append(data);
      else if(guid == Guid::codecList)
        header.codecList = data;
      else if(guid == Guid::contentEncryption || guid == Guid::extendedContentEncryption ||
              guid == Guid::advancedContentEncryption)
        header.encrypted = true;
      else if(guid == Guid::contentDescription && first(Header::ContentDescription)) {
        object.kind = Header::ContentDescription;
        readContentDescription(data, tag);
        found = true;
      }
      else if(guid == Guid::extendedContentDescription &&
              first(Header::ExtendedContentDescription)) {
        object.kind = Header::ExtendedContentDescription;
        records[0] = data;
        found = true;
      }
      else if(guid == Guid::headerExtension && first(Header::HeaderExtension)) {
        ByteReader e(data);
        e.skip(18);
        const unsigned int nestedSize = e.u32le();
        if(!e.ok() || nestedSize > e.remaining())
          return false;
        object.kind = Header::HeaderExtension;
        object.bytes = data.mid(0, 18);
        ByteVector nestedTail;
        if(!walk(e.bytes(nestedSize), 0, false, header, tag, records, object.nested, nestedTail))
          return false;
        // Bytes behind the nested objects are not part of the extension.
        found = true;
      }
    }
    else {
      if(guid == Guid::metadata && first(Header::Metadata)) {
        object.kind = Header::Metadata;
        records[1] = data;
        found = true;
      }
      else if(guid == Guid::metadataLibrary && first(Header::MetadataLibrary)) {
        object.kind = Header::MetadataLibrary;
        records[2] = data;
        found = true;
      }
    }
    if(found && object.kind != Header::HeaderExtension)
      object.bytes = ByteVector();
    objects.push_back(object);
  }
  tail = r.bytes(r.remaining());
  return true;
}

ByteVector recordsBytes(const ByteVectorList &records)
{
  ByteVector v = ByteVector::fromShort(static_cast<short>(records.size()), false);
  for(const ByteVector &record : records)
    v.append(record);
  return v;
}

} // namespace

bool Header::parse(const ByteVector &bytes, unsigned int count, Tag *tag)
{
  // The records are read in the order save() fills the objects, whatever
  // their order in the file, so that the values of one name keep theirs.
  ByteVector records[3];
  const bool whole = walk(bytes, count, true, *this, tag, records, objects, tail);
  readRecords(records[0], Attribute::ContentDescriptor, tag);
  readRecords(records[1], Attribute::MetadataRecord, tag);
  readRecords(records[2], Attribute::MetadataLibraryRecord, tag);
  return whole;
}

ByteVector Header::render(const Tag *tag, unsigned long long targetSize, long long fileLength)
{
  // The content description strings, each with its terminator.
  ByteVector lengths, strings;
  for(const String &s :
      { tag->title(), tag->artist(), tag->copyright(), tag->comment(), tag->rating() }) {
    ByteVector text = s.data(String::UTF16LE);
    text.append(ByteVector("\0\0", 2));
    if(text.size() > maxShortLength)
      return ByteVector();
    lengths.append(ByteVector::fromShort(static_cast<short>(text.size()), false));
    strings.append(text);
  }
  const ByteVector contentDescription = lengths + strings;

  // Each name goes once to the extended content description when it can
  // (stream 0, language 0, a value that fits 16 bits), once to the metadata
  // object when only its stream differs, and otherwise to the library.
  ByteVectorList descriptors, metadata, library;
  for(const auto &entry : tag->attributeListMap()) {
    bool inDescriptors = false, inMetadata = false;
    for(const Attribute &a : entry.second) {
      const bool small =
          a.type() != Attribute::GuidType && a.dataSize() <= maxShortLength && a.language() == 0;
      ByteVector record;
      if(small && !inDescriptors && a.stream() == 0 && descriptors.size() < maxRecords) {
        record = a.render(entry.first, Attribute::ContentDescriptor);
        descriptors.append(record);
        inDescriptors = true;
      }
      else if(small && !inMetadata && a.stream() != 0 && metadata.size() < maxRecords) {
        record = a.render(entry.first, Attribute::MetadataRecord);
        metadata.append(record);
        inMetadata = true;
      }
      else if(library.size() < maxRecords) {
        record = a.render(entry.first, Attribute::MetadataLibraryRecord);
        library.append(record);
      }
      if(record.isEmpty())
        return ByteVector();
    }
  }

  // The objects this library writes, where the file lacks them.
  const auto has = [](const std::vector<Object> &list, Kind kind) {
    for(const Object &o : list) {
      if(o.kind == kind)
        return true;
    }
    return false;
  };
  for(Kind kind : { ContentDescription, ExtendedContentDescription, HeaderExtension }) {
    if(!has(objects, kind)) {
      Object o;
      o.kind = kind;
      if(kind == HeaderExtension) {
        o.bytes = Guid::headerExtensionReserved;
        o.bytes.append(ByteVector::fromShort(6, false));
      }
      objects.push_back(o);
    }
  }
  for(Object &extension : objects) {
    if(extension.kind != HeaderExtension)
      continue;
    for(Kind kind : { Metadata, MetadataLibrary }) {
      if(!has(extension.nested, kind)) {
        Object o;
        o.kind = kind;
        extension.nested.push_back(o);
      }
    }
  }

  ByteVector body;
  long long paddingAt = -1;
  unsigned int oldPadding = 0;
  Object *fileObject = nullptr;
  unsigned int fileAt = 0;
  for(Object &o : objects) {
    if(o.kind == Raw && !fileObject && o.bytes.startsWith(Guid::fileProperties) &&
       o.bytes.size() >= fileSizeOffset + 8)
      fileObject = &o;
    if(o.kind == Raw && paddingAt < 0 && o.bytes.startsWith(Guid::padding)) {
      paddingAt = body.size();
      oldPadding = o.bytes.size();
      continue;
    }
    switch(o.kind) {
    case ContentDescription:
      body.append(objectBytes(Guid::contentDescription, contentDescription));
      break;
    case ExtendedContentDescription:
      body.append(objectBytes(Guid::extendedContentDescription, recordsBytes(descriptors)));
      break;
    case HeaderExtension: {
      ByteVector nested;
      for(const Object &n : o.nested) {
        if(n.kind == Metadata)
          nested.append(objectBytes(Guid::metadata, recordsBytes(metadata)));
        else if(n.kind == MetadataLibrary)
          nested.append(objectBytes(Guid::metadataLibrary, recordsBytes(library)));
        else
          nested.append(n.bytes);
      }
      ByteVector data = o.bytes;
      data.append(ByteVector::fromUInt(nested.size(), false));
      data.append(nested);
      body.append(objectBytes(Guid::headerExtension, data));
      break;
    }
    default:
      if(&o == fileObject)
        fileAt = body.size();
      body.append(o.bytes);
      break;
    }
  }
  body.append(tail);

  // A padding object takes up what the header shrank by, or gives what it
  // grew by, so that the data packets stay where they are when they can.
  if(paddingAt >= 0) {
    const unsigned long long without = body.size() + headerStartSize;
    unsigned long long padding = oldPadding;
    if(targetSize >= without + objectHeaderSize && targetSize - without <= 0xFFFFFFFFULL)
      padding = targetSize - without;
    ByteVector bytes(Guid::padding);
    bytes.append(ByteVector::fromLongLong(static_cast<long long>(padding), false));
    bytes.resize(static_cast<unsigned int>(padding));
    body = body.mid(0, static_cast<unsigned int>(paddingAt)) + bytes +
           body.mid(static_cast<unsigned int>(paddingAt));
    if(fileAt >= paddingAt)
      fileAt += bytes.size();
  }

  // The file properties are kept as they are but for the file size.
  if(fileObject && fileObject->bytes.toLongLong(fileSizeOffset, false) == fileLength) {
    const long long newLength = fileLength - static_cast<long long>(targetSize) +
                                static_cast<long long>(body.size()) + headerStartSize;
    ByteVector bytes = fileObject->bytes.mid(0, fileSizeOffset);
    bytes.append(ByteVector::fromLongLong(newLength, false));
    bytes.append(fileObject->bytes.mid(fileSizeOffset + 8));
    body = body.mid(0, fileAt) + bytes + body.mid(fileAt + bytes.size());
    fileObject->bytes = bytes;
  }

  ByteVector result(Guid::header);
  result.append(
      ByteVector::fromLongLong(static_cast<long long>(body.size()) + headerStartSize, false));
  result.append(ByteVector::fromUInt(static_cast<unsigned int>(objects.size()), false));
  result.append(ByteVector("\x01\x02", 2));
  result.append(body);
  return result;
}

} // namespace ASF
} // namespace Orvalo
