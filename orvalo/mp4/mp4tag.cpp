/*
 * Reads the item list of an MP4 file, the "ilst" atom under moov, udta and meta, into a map of
 * typed items and writes that map back. The basic fields, the property map and the pictures are
 * views onto this one map and do not touch the file; save() and strip() do. Those two describe the
 * edit as a Change, collect patches for atom sizes and recorded offsets while the file is still
 * unaltered, and only then move bytes and write the patches. The atom tree is read again
 * afterwards, because its offsets describe the old layout.
 */
#include "orvalo/mp4/mp4tag.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "orvalo/core/bytereader_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/lastingstring_p.h"
#include "orvalo/id3v1/id3v1genres.h"
#include "orvalo/mp4/mp4atoms.h"

namespace Orvalo {
namespace MP4 {

namespace {

// The "mean" of the iTunes-style free-form items that players read.
const char *const freeFormNamespace = "com.apple.iTunes";
// Serves both as the atom type of a free-form item and as the start of its key in the item map, as
// in "----:com.apple.iTunes:ASIN".
const char *const freeFormType = "----";

// Each header size is also the position of the payload: a "data" atom of 20 bytes carries 20 - 16
// = 4 bytes of it.
const unsigned int dataHeaderSize = 16; // size, "data", data type, locale
const unsigned int nameHeaderSize = 12; // size, "mean"/"name", version and flags
const unsigned int freeHeaderSize = 8;
const unsigned int paddingBlock = 1024;

// One child of an item atom: the data type word and the payload.
struct AtomData
{
  // For "mean" and "name" this is the version and flags word, which lies where a "data" atom has
  // its data type.
  int type;
  ByteVector payload;
};
typedef std::vector<AtomData> AtomDataList;

// The layout of an item's payload. read() and renderItem() both branch on it, so a new kind needs
// handling in each, and moving a type to another kind changes what is written as well as what is
// read.
enum class Kind {
  Text,
  TextOfAnyType,
  FreeForm,
  IntPair,
  IntPairNoTrailing,
  Bool,
  Int,
  Rate,
  UInt,
  LongLong,
  Byte,
  Genre,
  Cover
};

// An item type as one big-endian number, so that a type is told by one
// switch rather than by comparing text.
constexpr uint32_t fourcc(const char (&s)[5])
{
  // The casts matter for types that start with 0xA9: where char is signed, that byte would widen
  // to 0xFFFFFFA9 and flood the upper bits. "trkn" gives 0x74726B6E.
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

// A type that is not listed counts as text, so an unknown item is still read when its data is
// marked as UTF-8.
Kind kindOf(const ByteVector &type)
{
  if(type.size() != 4)
    return Kind::Text;
  switch(type.toUInt(0U, true)) {
  case fourcc("----"):
    return Kind::FreeForm;
  case fourcc("trkn"):
    return Kind::IntPair;
  case fourcc("disk"):
    return Kind::IntPairNoTrailing;
  case fourcc("cpil"):
  case fourcc("pgap"):
  case fourcc("pcst"):
  case fourcc("hdvd"):
  case fourcc("shwm"):
    return Kind::Bool;
  case fourcc("tmpo"):
  case fourcc("\251mvi"):
  case fourcc("\251mvc"):
    return Kind::Int;
  case fourcc("rate"):
    return Kind::Rate;
  case fourcc("tvsn"):
  case fourcc("tves"):
  case fourcc("cnID"):
  case fourcc("sfID"):
  case fourcc("atID"):
  case fourcc("geID"):
  case fourcc("cmID"):
    return Kind::UInt;
  case fourcc("plID"):
    return Kind::LongLong;
  case fourcc("stik"):
  case fourcc("rtng"):
  case fourcc("akID"):
    return Kind::Byte;
  case fourcc("gnre"):
    return Kind::Genre;
  case fourcc("covr"):
    return Kind::Cover;
  // Text whose data type is not looked at when reading; renderItem() writes it with the implicit
  // type.
  case fourcc("purl"):
  case fourcc("egid"):
    return Kind::TextOfAnyType;
  default:
    return Kind::Text;
  }
}

// The children of an item atom's content, each handed to visit as its data
// type and payload (a slice of content).  With freeForm the first two must
// be "mean" and "name"; every other child must be "data", and is handed on
// when expectedType is -1 or its data type.  A child that is too small, of
// another type, or that claims more bytes than its item ends the walk.
template <typename Visit>
void eachData(const ByteVector &content, int expectedType, bool freeForm, Visit visit)
{
  // pos grows by sizes that were checked against the bytes left, so it never passes the end and
  // the unsigned subtraction in the loop condition cannot wrap. Each size is at least 12, so every
  // round moves forward.
  unsigned int pos = 0;
  for(int index = 0; content.size() - pos >= nameHeaderSize; ++index) {
    ByteReader r(content, pos);
    const unsigned int size = r.u32be();
    const ByteVector type = r.bytes(4);
    const int dataType = static_cast<int>(r.u32be());
    if(size < nameHeaderSize || size > content.size() - pos)
      break;
    if(freeForm && index < 2) {
      if(type != (index == 0 ? "mean" : "name"))
        break;
      visit(dataType, content.mid(pos + nameHeaderSize, size - nameHeaderSize));
    }
    else {
      if(type != "data" || size < dataHeaderSize)
        break;
      // A "data" child of an unwanted data type is passed over without ending the walk: of the
      // children UTF-8, other, UTF-8 the first and third are handed on.
      if(expectedType == -1 || expectedType == dataType)
        visit(dataType, content.mid(pos + dataHeaderSize, size - dataHeaderSize));
    }
    pos += size;
  }
}

// Collects the visited children in file order. With freeForm, entries 0 and 1 are "mean" and
// "name", and the data starts at entry 2.
AtomDataList parseData2(const ByteVector &content, int expectedType = -1, bool freeForm = false)
{
  AtomDataList result;
  eachData(content, expectedType, freeForm, [&](int type, const ByteVector &payload) {
    result.push_back({ type, payload });
  });
  return result;
}

// The payload of the first "data" child; false when there is none.
bool firstData(const ByteVector &content, int &type, ByteVector &payload)
{
  // eachData() cannot be stopped early, so this flag keeps later children from replacing the
  // first. When nothing is found, type and payload keep the caller's values.
  bool found = false;
  eachData(content, -1, false, [&](int t, const ByteVector &p) {
    if(!found) {
      type = t;
      payload = p;
      found = true;
    }
  });
  return found;
}

// The UTF-8 payloads of the "data" children of expectedType (-1: any).
StringList utf8Data(const ByteVector &content, int expectedType)
{
  StringList result;
  eachData(content, expectedType, false,
           [&](int, const ByteVector &payload) { result.append(String(payload, String::UTF8)); });
  return result;
}

StringList utf8Strings(const ByteVectorList &payloads)
{
  StringList result;
  for(const ByteVector &payload : payloads)
    result.append(String(payload, String::UTF8));
  return result;
}

// The size field counts the 8 header bytes too: a payload of 4 bytes gives size 12.
ByteVector renderAtom(const ByteVector &type, const ByteVector &payload)
{
  return ByteVector::fromUInt(payload.size() + 8) + type + payload;
}

// One "data" atom per payload: data type, a zero locale, the payload.
ByteVector renderDataAtoms(int dataType, const ByteVectorList &payloads)
{
  ByteVector atoms;
  for(const ByteVector &payload : payloads) {
    atoms.append(renderAtom("data", ByteVector::fromUInt(static_cast<unsigned int>(dataType)) +
                                        ByteVector(4, 0) + payload));
  }
  return atoms;
}

// All values share one item atom, as sibling "data" children; two artists become one "\251ART"
// with two of them.
ByteVector renderData(const ByteVector &type, int dataType, const ByteVectorList &payloads)
{
  return renderAtom(type, renderDataAtoms(dataType, payloads));
}

ByteVectorList utf8Payloads(const StringList &strings)
{
  ByteVectorList result;
  for(const String &s : strings)
    result.append(s.data(String::UTF8));
  return result;
}

// Keeps the low 16 bits. A pair number of 40000 becomes the bytes 9C 40, which read() takes back
// as 40000 because it reads pairs unsigned.
ByteVector fromShort(int value) { return ByteVector::fromShort(static_cast<short>(value)); }

// A "free" atom of length content bytes of value 1; with length -1 enough to
// pad data to a multiple of 1024 bytes.
ByteVector padIlst(const ByteVector &data, long long length = -1)
{
  // Rounds up to whole blocks: 1500 bytes give 2 * 1024 - 1500 = 548. The header of the "free"
  // atom comes on top, so both together take 2056 bytes. Data that fills its blocks exactly gets
  // length 0, a bare header.
  if(length == -1)
    length = ((data.size() + paddingBlock - 1) / paddingBlock) * paddingBlock - data.size();
  return renderAtom("free", ByteVector(static_cast<unsigned int>(length), 1));
}

// Splits a free-form key "----:mean:name"; the name keeps any further colons.
bool splitFreeFormKey(const String &key, String &mean, String &name)
{
  // "----:com.apple.iTunes:a:b" gives the mean "com.apple.iTunes" and the name "a:b". The search
  // for the second colon starts behind the prefix, or it would find the prefix's own.
  const String prefix = String(freeFormType) + ":";
  if(!key.startsWith(prefix))
    return false;
  const int colon = key.find(":", prefix.size());
  if(colon < 0)
    return false;
  mean = key.substr(prefix.size(), colon - prefix.size());
  name = key.substr(colon + 1);
  return true;
}

// The rendered item atom, or an empty vector for an item that has no way
// into the file.
ByteVector renderItem(const String &key, const Item &item)
{
  // Free-form keys are longer than four characters, so they must be dealt with before the length
  // test below turns them away.
  if(key.startsWith(freeFormType)) {
    String mean, name;
    if(!splitFreeFormKey(key, mean, name))
      return ByteVector();
    // An item with no data type set gets one from its content: UTF-8 when it has strings,
    // otherwise the implicit type, with the payloads taken as raw bytes.
    int type = item.atomDataType();
    if(type == DataUndefined)
      type = item.toStringList().isEmpty() ? DataImplicit : DataUTF8;
    const ByteVectorList payloads =
        type == DataUTF8 ? utf8Payloads(item.toStringList()) : item.toByteVectorList();
    if(payloads.isEmpty())
      return ByteVector();
    // The order "mean", "name", "data" is the one eachData() insists on when reading. The four
    // zero bytes are version and flags, which complete the 12 bytes of nameHeaderSize.
    ByteVector children = renderAtom("mean", ByteVector(4, 0) + mean.data(String::UTF8));
    children.append(renderAtom("name", ByteVector(4, 0) + name.data(String::UTF8)));
    children.append(renderDataAtoms(type, payloads));
    return renderAtom(freeFormType, children);
  }
  if(key.size() != 4 || !key.isLatin1())
    return ByteVector();

  const ByteVector type = key.data(String::Latin1);
  switch(kindOf(type)) {
  case Kind::IntPair:
  case Kind::IntPairNoTrailing: {
    const Item::IntPair pair = item.toIntPair();
    // Track 3 of 12 becomes 00 00 00 03 00 0C 00 00, and disc 1 of 2 becomes 00 00 00 01 00 02
    // without the trailing bytes. In both, read() finds the numbers at bytes 2 and 4.
    ByteVector payload = ByteVector(2, 0) + fromShort(pair.first) + fromShort(pair.second);
    if(kindOf(type) == Kind::IntPair)
      payload.append(ByteVector(2, 0));
    return renderData(type, DataImplicit, { payload });
  }
  case Kind::Bool:
    return renderData(type, DataInteger, { ByteVector(1, item.toBool() ? 1 : 0) });
  case Kind::Int:
    return renderData(type, DataInteger, { fromShort(item.toInt()) });
  case Kind::Rate:
    // Text is written whenever the item has strings. The data type records which form was used,
    // and read() branches on it.
    if(!item.toStringList().isEmpty())
      return renderData(type, DataUTF8, utf8Payloads(item.toStringList()));
    return renderData(type, DataInteger, { fromShort(item.toInt()) });
  case Kind::UInt:
    return renderData(type, DataInteger, { ByteVector::fromUInt(item.toUInt()) });
  case Kind::LongLong:
    return renderData(type, DataInteger, { ByteVector::fromLongLong(item.toLongLong()) });
  case Kind::Byte:
    return renderData(type, DataInteger, { ByteVector(1, static_cast<char>(item.toByte())) });
  case Kind::Cover: {
    // The picture format is stored as the data type, which can differ from picture to picture, so
    // each gets its own call.
    ByteVector children;
    for(const CoverArt &picture : item.toCoverArtList())
      children.append(renderDataAtoms(picture.format(), { picture.data() }));
    if(children.isEmpty())
      return ByteVector();
    return renderAtom(type, children);
  }
  case Kind::TextOfAnyType:
  case Kind::Text:
  case Kind::Genre:
  case Kind::FreeForm:
    break;
  }
  // An item without strings is left out of the file rather than written as an atom with no data.
  const StringList strings = item.toStringList();
  if(strings.isEmpty())
    return ByteVector();
  const int dataType = kindOf(type) == Kind::TextOfAnyType ? DataImplicit : DataUTF8;
  return renderData(type, dataType, utf8Payloads(strings));
}

// --- the translation table ------------------------------------------------

struct Translation
{
  const char *key; // the item type as Latin-1 bytes, or the free-form name
  const char *name;
  bool freeForm;
};

// Keys and names are each unique, since both columns serve as map keys; with a repeated name
// setProperties() could reach just one of its items. A name whose item is not text must also stand
// in isPairName(), isIntName() or isBoolName(), or its values are treated as strings. The byte
// 0xA9 is spelled in octal because such an escape ends after three digits; a hexadecimal one would
// swallow the "a" of "alb".
const Translation translations[] = {
  { "\251nam", "TITLE", false },
  { "\251ART", "ARTIST", false },
  { "\251alb", "ALBUM", false },
  { "\251cmt", "COMMENT", false },
  { "\251gen", "GENRE", false },
  { "\251day", "DATE", false },
  { "\251wrt", "COMPOSER", false },
  { "\251grp", "GROUPING", false },
  { "aART", "ALBUMARTIST", false },
  { "trkn", "TRACKNUMBER", false },
  { "disk", "DISCNUMBER", false },
  { "cpil", "COMPILATION", false },
  { "tmpo", "BPM", false },
  { "cprt", "COPYRIGHT", false },
  { "\251lyr", "LYRICS", false },
  { "\251too", "ENCODEDBY", false },
  { "soal", "ALBUMSORT", false },
  { "soaa", "ALBUMARTISTSORT", false },
  { "soar", "ARTISTSORT", false },
  { "sonm", "TITLESORT", false },
  { "soco", "COMPOSERSORT", false },
  { "sosn", "SHOWSORT", false },
  { "shwm", "SHOWWORKMOVEMENT", false },
  { "pgap", "GAPLESSPLAYBACK", false },
  { "pcst", "PODCAST", false },
  { "catg", "PODCASTCATEGORY", false },
  { "desc", "PODCASTDESC", false },
  { "egid", "PODCASTID", false },
  { "purl", "PODCASTURL", false },
  { "tves", "TVEPISODE", false },
  { "tven", "TVEPISODEID", false },
  { "tvnn", "TVNETWORK", false },
  { "tvsn", "TVSEASON", false },
  { "tvsh", "TVSHOW", false },
  { "\251wrk", "WORK", false },
  { "\251mvn", "MOVEMENTNAME", false },
  { "\251mvi", "MOVEMENTNUMBER", false },
  { "\251mvc", "MOVEMENTCOUNT", false },
  { "MusicBrainz Track Id", "MUSICBRAINZ_TRACKID", true },
  { "MusicBrainz Artist Id", "MUSICBRAINZ_ARTISTID", true },
  { "MusicBrainz Album Id", "MUSICBRAINZ_ALBUMID", true },
  { "MusicBrainz Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID", true },
  { "MusicBrainz Release Group Id", "MUSICBRAINZ_RELEASEGROUPID", true },
  { "MusicBrainz Release Track Id", "MUSICBRAINZ_RELEASETRACKID", true },
  { "MusicBrainz Work Id", "MUSICBRAINZ_WORKID", true },
  { "MusicBrainz Album Release Country", "RELEASECOUNTRY", true },
  { "MusicBrainz Album Status", "RELEASESTATUS", true },
  { "MusicBrainz Album Type", "RELEASETYPE", true },
  { "ARTISTS", "ARTISTS", true },
  { "originaldate", "ORIGINALDATE", true },
  { "ASIN", "ASIN", true },
  { "LABEL", "LABEL", true },
  { "LYRICIST", "LYRICIST", true },
  { "CONDUCTOR", "CONDUCTOR", true },
  { "REMIXER", "REMIXER", true },
  { "ENGINEER", "ENGINEER", true },
  { "PRODUCER", "PRODUCER", true },
  { "DJMIXER", "DJMIXER", true },
  { "MIXER", "MIXER", true },
  { "SUBTITLE", "SUBTITLE", true },
  { "DISCSUBTITLE", "DISCSUBTITLE", true },
  { "MOOD", "MOOD", true },
  { "ISRC", "ISRC", true },
  { "CATALOGNUMBER", "CATALOGNUMBER", true },
  { "BARCODE", "BARCODE", true },
  { "SCRIPT", "SCRIPT", true },
  { "LANGUAGE", "LANGUAGE", true },
  { "LICENSE", "LICENSE", true },
  { "MEDIA", "MEDIA", true },
};

// Gives the key under which read() files the item. Both sides decode plain types as Latin-1, so
// the byte 0xA9 becomes the same character in the table and in the item map.
String itemKey(const Translation &t)
{
  if(t.freeForm)
    return String(freeFormType) + ":" + freeFormNamespace + ":" + String(t.key);
  return String(ByteVector(t.key), String::Latin1);
}

// Both tables are never destroyed, like the records of their values.
const Map<String, String> &keyToName()
{
  // Built on the first call. The language runs the initialisation of a local static once, even
  // when several threads arrive together.
  static const Map<String, String> &table = *[] {
    auto *m = new Map<String, String>;
    for(const Translation &t : translations)
      m->insert(itemKey(t), lastingString(t.name));
    return m;
  }();
  return table;
}

const Map<String, String> &nameToKey()
{
  static const Map<String, String> &table = *[] {
    auto *m = new Map<String, String>;
    for(const Translation &t : translations)
      m->insert(t.name, lastingString(itemKey(t)));
    return m;
  }();
  return table;
}

// This and the next two functions decide the form of a value in the property map. They have to
// agree with kindOf(), which decides the form of the same item in the file.
bool isPairName(const String &name) { return name == "TRACKNUMBER" || name == "DISCNUMBER"; }

bool isIntName(const String &name)
{
  return name == "BPM" || name == "MOVEMENTNUMBER" || name == "MOVEMENTCOUNT" ||
         name == "TVEPISODE" || name == "TVSEASON";
}

bool isBoolName(const String &name)
{
  return name == "COMPILATION" || name == "SHOWWORKMOVEMENT" || name == "GAPLESSPLAYBACK" ||
         name == "PODCAST";
}

// --- writing in place ------------------------------------------------------

// Bytes to write at an offset of the file as it was before the change.
struct Patch
{
  long long offset;
  ByteVector data;
};
typedef std::vector<Patch> Patches;

// One replacement of the byte range [start, start + length) by newLength
// bytes, and everything it drags along.
struct Change
{
  // The range is given in offsets of the unaltered file, and delta is the new length minus the
  // old. Patches use old offsets as well, so all planning must be done before any byte moves.
  long long start;
  long long length;
  long long delta;
  Patches patches;

  // Where a byte at old offset lies once the change is made.
  long long moved(long long offset) const
  {
    // With start 1000, length 200 and delta 300, the byte at 1200 moves to 1500 and the one at 999
    // stays.
    return offset >= start + length ? offset + delta : offset;
  }
  // A recorded offset into the media moves when it points at or behind the
  // end of the range: a fragment's base offset may name the very byte
  // behind an atom that grows.
  bool shifts(unsigned long long value) const
  {
    // The comparison is unsigned, so a 64-bit entry with its top bit set counts as large, not
    // negative; planTable() then refuses it.
    return value >= static_cast<unsigned long long>(start + length);
  }
};

// An impossible range gives an empty vector. Callers compare the size of the result with what they
// need before taking numbers from it.
ByteVector readAt(Orvalo::File *file, long long offset, long long length)
{
  if(offset < 0 || length <= 0)
    return ByteVector();
  file->seek(static_cast<long>(offset));
  return file->readBlock(static_cast<unsigned long>(length));
}

// The limit is tested as value > limit - delta, before the sum is formed, so the addition cannot
// overflow. With the limit 0xffffffff, a size of 0xfffffff0 cannot grow by 32. On failure result
// is left alone.
bool addDelta(long long value, long long delta, long long limit, long long &result)
{
  if((delta > 0 && value > limit - delta) || value + delta < 0)
    return false;
  result = value + delta;
  return true;
}

// The size fields of the enclosing atoms, read from the file, plus delta.
bool planSizes(Orvalo::File *file, const AtomList &atoms, Change &change)
{
  // Every atom in the list encloses the changed range, so each one's size changes by the full
  // delta.
  for(const Atom *atom : atoms) {
    const ByteVector header = readAt(file, atom->offset(), atom->headerSize());
    if(header.size() != atom->headerSize())
      return false;
    const unsigned int size = header.toUInt(0U, true);
    long long newSize = 0;
    // Size 1 means that the real size is a 64-bit number at byte 8, behind the type. The header
    // then takes 16 bytes, which is the least such an atom can measure.
    if(size == 1) {
      if(!addDelta(header.toLongLong(8U, true), change.delta, LLONG_MAX, newSize) || newSize < 16)
        return false;
      change.patches.push_back({ atom->offset() + 8, ByteVector::fromLongLong(newSize) });
    }
    else if(size != 0) { // size 0 runs to the end of the file, whatever that is
      if(!addDelta(size, change.delta, 0xffffffffLL, newSize) || newSize < 8)
        return false;
      change.patches.push_back(
          { atom->offset(), ByteVector::fromUInt(static_cast<unsigned int>(newSize)) });
    }
  }
  return true;
}

// A table of count offsets of width bytes at byte position at of the atom's
// bytes, with the ones behind the change moved.  Entries the atom does not
// hold are not read.
bool planTable(const Atom *atom, const ByteVector &bytes, unsigned int at, unsigned long long count,
               unsigned int width, Change &change)
{
  // A table inside the replaced range (an item of the old list that bears
  // a table's name) goes with it.
  if(bytes.size() < at ||
     (atom->offset() >= change.start && atom->offset() < change.start + change.length))
    return true;
  // The count comes from the file, so it is cut to the whole entries present: 30 bytes of width 4
  // hold 7.
  const unsigned long long available = (bytes.size() - at) / width;
  if(count > available)
    count = available;
  ByteReader r(bytes, at);
  ByteVector table;
  bool changed = false;
  // Entries keep their width, so a 32-bit table cannot point past 0xffffffff. One that would have
  // to makes the plan fail while the file is still unaltered.
  const long long limit = width == 4 ? 0xffffffffLL : LLONG_MAX;
  for(unsigned long long i = 0; i < count; ++i) {
    const unsigned long long entry = width == 4 ? r.u32be() : r.u64be();
    unsigned long long value = entry;
    if(change.shifts(entry)) {
      long long shifted = 0;
      if(entry > static_cast<unsigned long long>(LLONG_MAX) ||
         !addDelta(static_cast<long long>(entry), change.delta, limit, shifted))
        return false;
      value = static_cast<unsigned long long>(shifted);
      changed = true;
    }
    table.append(width == 4 ? ByteVector::fromUInt(static_cast<unsigned int>(value))
                            : ByteVector::fromLongLong(static_cast<long long>(value)));
  }
  if(changed)
    change.patches.push_back({ atom->offset() + at, table });
  return true;
}

// The moof offsets of a "tfra" index inside the bytes of its "mfra" atom.
bool planTfra(const Atom *mfra, const ByteVector &bytes, unsigned int at, unsigned int size,
              Change &change)
{
  // The fixed fields run from the 8-byte header through version, flags, track ID, length word and
  // entry count, 24 bytes in all; body starts there.
  ByteReader r(bytes, at + 8);
  const unsigned int version = r.u8();
  r.skip(3 + 4); // flags, track ID
  const unsigned int lengths = r.u32be();
  const unsigned int count = r.u32be();
  if(!r.ok())
    return true;
  // An entry holds a time and a moof offset of width bytes each, then three numbers of 1 to 4
  // bytes, whose lengths are stored less one in two-bit fields. With lengths 0 that makes 2 * 4 +
  // 3 = 11 bytes in version 0 and 2 * 8 + 3 = 19 in version 1.
  const unsigned int width = version == 1 ? 8 : 4;
  const unsigned int entrySize =
      2 * width + ((lengths >> 4) & 3) + 1 + ((lengths >> 2) & 3) + 1 + (lengths & 3) + 1;
  const unsigned int body = at + 24;
  const unsigned long long available = (size - 24) / entrySize;
  const unsigned long long entries = count < available ? count : available;
  for(unsigned long long i = 0; i < entries; ++i) {
    // Adding width steps over the time. The offsets are not adjacent, so each is planned as a
    // table of one entry; with 11-byte entries the second lies at body + 11 + 4.
    const unsigned int entry = body + static_cast<unsigned int>(i * entrySize) + width;
    if(!planTable(mfra, bytes, entry, 1, width, change))
      return false;
  }
  return true;
}

// Every absolute offset into the bytes that the change moves: chunk offsets,
// fragment base offsets and the fragment index.
bool planOffsets(Orvalo::File *file, Atoms *atoms, Change &change)
{
  if(Atom *moov = atoms->find("moov")) {
    for(const char *name : { "stco", "co64" }) {
      // The second letter tells "stco", with 4-byte entries, from "co64", with 8-byte ones. Both
      // have the count at byte 12 and the entries from byte 16.
      const unsigned int width = name[1] == 't' ? 4 : 8;
      for(const Atom *table : moov->findall(name, true)) {
        const ByteVector bytes = readAt(file, table->offset(), table->length());
        if(bytes.size() < 16)
          continue;
        if(!planTable(table, bytes, 16, bytes.toUInt(12U, true), width, change))
          return false;
      }
    }
  }
  for(Atom *top : atoms->atoms()) {
    if(top->name() == "moof") {
      for(const Atom *tfhd : top->findall("tfhd", true)) {
        // Flag 0x000001: a base data offset follows the track ID, inside
        // the atom.
        const ByteVector bytes = readAt(file, tfhd->offset(), 24);
        // Bytes 9 to 11 are the flags, behind the version byte. Without the flag this atom records
        // no absolute offset, so nothing in it has to move.
        if(tfhd->length() < 24 || bytes.size() < 24 || !(bytes.toUInt(9U, 3U, true) & 1))
          continue;
        if(!planTable(tfhd, bytes, 16, 1, 8, change))
          return false;
      }
    }
    else if(top->name() == "mfra") {
      // The index is read in one piece and its children are walked by their size fields. A child
      // that claims more bytes than are left ends the walk.
      const ByteVector bytes = readAt(file, top->offset(), top->length());
      unsigned int pos = top->headerSize();
      while(bytes.size() >= pos + 8) {
        const unsigned int size = bytes.toUInt(pos, true);
        if(size < 8 || size > bytes.size() - pos)
          break;
        if(bytes.containsAt("tfra", pos + 4) && size >= 24 &&
           !planTfra(top, bytes, pos, size, change))
          return false;
        pos += size;
      }
    }
  }
  return true;
}

// The range is replaced first, so each patch offset goes through moved() to find its place in the
// new layout. If the replacement fails, no patch is written.
bool apply(Orvalo::File *file, const ByteVector &data, const Change &change)
{
  if(!file->insert(data, static_cast<unsigned long>(change.start),
                   static_cast<unsigned long>(change.length)))
    return false;
  for(const Patch &patch : change.patches) {
    file->seek(static_cast<long>(change.moved(patch.offset)));
    if(!file->writeBlock(patch.data))
      return false;
  }
  return true;
}

} // namespace

class Tag::TagPrivate
{
public:
  // The tag deletes neither the file nor the atom tree, so both must outlive it. A tag made
  // without them can hold items, but save() and strip() return false.
  Orvalo::File *file = nullptr;
  Atoms *atoms = nullptr;
  ItemMap items;
};

Tag::Tag() : d(new TagPrivate()) {}

Tag::Tag(Orvalo::File *file, Atoms *atoms) : d(new TagPrivate())
{
  d->file = file;
  d->atoms = atoms;
  read();
}

Tag::~Tag() { delete d; }

// Leaves the map empty when the file has no complete path down to "ilst".
void Tag::read()
{
  if(!d->file || !d->atoms)
    return;
  const AtomList path = d->atoms->path("moov", "udta", "meta", "ilst");
  if(path.size() != 4)
    return;
  const Atom *ilst = path.back();
  // One read for the whole list; each item is a slice of it.
  const ByteVector bytes = d->atoms->read(
      ilst->offset(), static_cast<unsigned int>(std::min<long long>(ilst->length(), 0xffffffffLL)));

  // The first item of a key wins. As a numeric "gnre" is filed under "\251gen", whichever of those
  // two comes first in the list is kept.
  auto addItem = [this](const String &key, const Item &item) {
    if(!d->items.contains(key))
      d->items.insert(key, item);
  };

  for(const Atom *atom : ilst->children()) {
    // The tree counts offsets from the start of the file, but bytes starts at the "ilst" atom.
    // With the list at 5000 and an item at 5008 that has an 8-byte header, the content starts at
    // 16.
    const long long start = atom->offset() - ilst->offset() + atom->headerSize();
    if(start >= bytes.size())
      break;
    const long long available = static_cast<long long>(bytes.size()) - start;
    const long long contentLength = atom->length() - atom->headerSize();
    const ByteVector content =
        bytes.mid(static_cast<unsigned int>(start),
                  static_cast<unsigned int>(contentLength < available ? contentLength : available));
    const ByteVector type = atom->name();
    const String key(type, String::Latin1);
    const Kind kind = kindOf(type);

    switch(kind) {
    case Kind::FreeForm: {
      // An item needs "mean", "name" and at least one "data" child. The data type of the first
      // "data" child then speaks for all of them.
      const AtomDataList data = parseData2(content, -1, true);
      if(data.size() < 3)
        break;
      const String name = String(freeFormType) + ":" + String(data[0].payload, String::UTF8) + ":" +
                          String(data[1].payload, String::UTF8);
      const int dataType = data[2].type;
      ByteVectorList payloads;
      for(size_t i = 2; i < data.size(); ++i)
        payloads.append(data[i].payload);
      Item item = dataType == DataUTF8 ? Item(utf8Strings(payloads)) : Item(payloads);
      // Only values that fit one byte are turned into the enumeration; others, including a word
      // with its top bit set, which reads as negative, become the implicit type.
      if(dataType >= 0 && dataType <= 0xff)
        item.setAtomDataType(static_cast<AtomDataType>(dataType));
      else
        item.setAtomDataType(DataImplicit);
      addItem(name, item);
      break;
    }
    case Kind::Cover: {
      CoverArtList pictures;
      for(const AtomData &data : parseData2(content)) {
        switch(data.type) {
        case CoverArt::Unspecified:
        case CoverArt::GIF:
        case CoverArt::JPEG:
        case CoverArt::PNG:
        case CoverArt::BMP:
          pictures.append(CoverArt(static_cast<CoverArt::Format>(data.type), data.payload));
          break;
        default:
          break;
        }
      }
      if(!pictures.isEmpty())
        addItem(key, Item(pictures));
      break;
    }
    case Kind::Text:
    case Kind::TextOfAnyType: {
      const StringList strings = utf8Data(content, kind == Kind::Text ? DataUTF8 : -1);
      if(!strings.isEmpty())
        addItem(key, Item(strings));
      break;
    }
    case Kind::Rate: {
      int dataType = 0;
      ByteVector v;
      if(!firstData(content, dataType, v))
        break;
      if(dataType == DataUTF8)
        addItem(key, Item(StringList(String(v, String::UTF8))));
      else if(v.size() >= 2)
        addItem(key, Item(static_cast<int>(v.toShort(0U, true))));
      break;
    }
    default: {
      // Scalars: the first "data" child.
      int dataType = 0;
      ByteVector v;
      if(!firstData(content, dataType, v))
        break;
      switch(kind) {
      case Kind::IntPair:
      case Kind::IntPairNoTrailing:
        // Six bytes reach the end of the second number, so a track pair without its trailing bytes
        // is accepted too.
        if(v.size() >= 6)
          addItem(key, Item(static_cast<int>(v.toUShort(2U, true)),
                            static_cast<int>(v.toUShort(4U, true))));
        break;
      case Kind::Bool:
        // An empty payload counts as false and still makes an item.
        addItem(key, Item(!v.isEmpty() && v[0] != 0));
        break;
      case Kind::Int:
        if(v.size() >= 2)
          addItem(key, Item(static_cast<int>(v.toShort(0U, true))));
        break;
      case Kind::UInt:
        if(v.size() >= 4)
          addItem(key, Item(v.toUInt(0U, true)));
        break;
      case Kind::LongLong:
        if(v.size() >= 8)
          addItem(key, Item(v.toLongLong(0U, true)));
        break;
      case Kind::Byte:
        // The cast keeps values above 127 positive where char is signed.
        if(v.size() >= 1)
          addItem(key, Item(static_cast<unsigned char>(v[0])));
        break;
      case Kind::Genre:
        // An ID3v1 genre number, counted from 1.
        if(v.size() >= 2 && v.toUShort(0U, true) >= 1) {
          // ID3v1 counts from 0, so a stored 18 asks for genre 17, "Rock". The name is kept as
          // text under "\251gen", so a later save writes that atom and no "gnre".
          const String genre = ID3v1::genre(v.toUShort(0U, true) - 1);
          if(!genre.isEmpty())
            addItem(String("\251gen", String::Latin1), Item(StringList(genre)));
        }
        break;
      default:
        break;
      }
      break;
    }
    }
  }
}

// The swap leaves d->atoms pointing at the same object and hands the old tree to fresh, which ends
// here. Atom pointers taken earlier, such as those in a path, must not be used after this call.
// The item map is not touched.
void Tag::reread()
{
  Atoms fresh(d->file);
  d->atoms->swap(fresh);
}

// --- the basic fields --------------------------------------------------------

namespace {

// A lone 0xA9 byte is not valid UTF-8, so the key is decoded as Latin-1, just as read() does.
String latin1Key(const char *key) { return String(ByteVector(key), String::Latin1); }

} // namespace

// Several values are joined for display: A and B come back as "A, B". Passing that string to the
// setter stores it as a single value.
String Tag::title() const { return item(latin1Key("\251nam")).toStringList().toString(", "); }

String Tag::artist() const { return item(latin1Key("\251ART")).toStringList().toString(", "); }

String Tag::album() const { return item(latin1Key("\251alb")).toStringList().toString(", "); }

String Tag::comment() const { return item(latin1Key("\251cmt")).toStringList().toString(", "); }

String Tag::genre() const { return item(latin1Key("\251gen")).toStringList().toString(", "); }

// A negative number comes out as 0, the value that makes setYear() remove the item.
unsigned int Tag::year() const
{
  const int year = item(latin1Key("\251day")).toStringList().toString(" ").toInt();
  return year > 0 ? static_cast<unsigned int>(year) : 0;
}

unsigned int Tag::track() const
{
  const Item trkn = item("trkn");
  if(!trkn.isValid() || trkn.toIntPair().first < 0)
    return 0;
  return static_cast<unsigned int>(trkn.toIntPair().first);
}

namespace {

void setText(Tag *tag, const char *key, const String &value)
{
  if(value.isEmpty())
    tag->removeItem(latin1Key(key));
  else
    tag->setItem(latin1Key(key), StringList(value));
}

} // namespace

void Tag::setTitle(const String &value) { setText(this, "\251nam", value); }

void Tag::setArtist(const String &value) { setText(this, "\251ART", value); }

void Tag::setAlbum(const String &value) { setText(this, "\251alb", value); }

void Tag::setComment(const String &value) { setText(this, "\251cmt", value); }

void Tag::setGenre(const String &value) { setText(this, "\251gen", value); }

void Tag::setYear(unsigned int value)
{
  if(value == 0)
    removeItem(latin1Key("\251day"));
  else
    setItem(latin1Key("\251day"), StringList(String::number(static_cast<int>(value))));
}

// The second number of the pair is set to 0, which properties() leaves out: track 3 shows as "3",
// not "3/0".
void Tag::setTrack(unsigned int value)
{
  if(value == 0)
    removeItem("trkn");
  else
    setItem("trkn", Item(static_cast<int>(value), 0));
}

bool Tag::isEmpty() const { return d->items.isEmpty(); }

const Tag::ItemMap &Tag::itemMap() const { return d->items; }

// Hands out the map itself, so changes made through the reference are what the next save() writes.
Tag::ItemMap &Tag::itemListMap() { return d->items; }

Item Tag::item(const String &key) const { return d->items.value(key, Item()); }

void Tag::setItem(const String &key, const Item &value) { d->items.insert(key, value); }

void Tag::removeItem(const String &key) { d->items.erase(key); }

bool Tag::contains(const String &key) const { return d->items.contains(key); }

// --- the property map ---------------------------------------------------------

PropertyMap Tag::properties() const
{
  PropertyMap props;
  const Map<String, String> &names = keyToName();
  for(const auto &entry : d->items) {
    const String name = names.value(entry.first);
    const Item &item = entry.second;
    // Keys without a property name are listed apart, in the form that
    // removeUnsupportedProperties() takes back.
    if(name.isEmpty()) {
      props.unsupportedData().append(entry.first);
      continue;
    }
    if(isPairName(name)) {
      const Item::IntPair pair = item.toIntPair();
      String value = String::number(pair.first);
      if(pair.second != 0)
        value += "/" + String::number(pair.second);
      props.insert(name, StringList(value));
    }
    else if(isIntName(name))
      props.insert(name, StringList(String::number(item.toInt())));
    else if(isBoolName(name))
      props.insert(name, StringList(item.toBool() ? "1" : "0"));
    else if(!item.toStringList().isEmpty())
      props.insert(name, item.toStringList());
  }
  return props;
}

PropertyMap Tag::setProperties(const PropertyMap &properties)
{
  const Map<String, String> &keys = nameToKey();

  // A name that the new map drops, or maps to no value, loses its item.
  const PropertyMap current = this->properties();
  // The loop runs over a separate map, so erasing items does not disturb it. Items without a
  // property name are not in it and therefore stay.
  for(const auto &entry : current) {
    const auto it = properties.find(entry.first);
    if(it == properties.end() || it->second.isEmpty())
      d->items.erase(keys.value(entry.first));
  }

  PropertyMap ignored;
  for(const auto &entry : properties) {
    const String &name = entry.first;
    const StringList &values = entry.second;
    const String key = keys.value(name);
    if(key.isEmpty()) {
      ignored.insert(name, values);
      continue;
    }
    if(values.isEmpty())
      continue;
    if(isPairName(name)) {
      // "3/12" gives the pair 3 and 12, and "3" gives 3 and 0. Pairs, numbers and flags use just
      // the first value of the list.
      const StringList parts = StringList::split(values.front(), "/");
      const int first = parts.isEmpty() ? 0 : parts.front().toInt();
      const int second = parts.size() > 1 ? parts[1].toInt() : 0;
      d->items.insert(key, Item(first, second));
    }
    else if(isIntName(name))
      d->items.insert(key, Item(values.front().toInt()));
    else if(isBoolName(name))
      d->items.insert(key, Item(values.front().toInt() != 0));
    else
      d->items.insert(key, Item(values));
  }
  return ignored;
}

void Tag::removeUnsupportedProperties(const StringList &keys)
{
  for(const String &key : keys)
    d->items.erase(key);
}

// --- pictures ----------------------------------------------------------------

namespace {

const struct
{
  CoverArt::Format format;
  const char *mimeType;
} coverFormats[] = {
  { CoverArt::JPEG, "image/jpeg" },
  { CoverArt::PNG, "image/png" },
  { CoverArt::GIF, "image/gif" },
  { CoverArt::BMP, "image/bmp" },
};

} // namespace

// The fields that survive in a "covr" item; setPictures() hands back the rest.
int Tag::pictureFields() { return Picture::DataField | Picture::MimeTypeField; }

PictureList Tag::pictures() const
{
  PictureList result;
  for(const CoverArt &cover : item("covr").toCoverArtList()) {
    // The stored format decides the MIME type, and the picture bytes are consulted only when it
    // matches no row. The item records no kind of picture, so each is presented as a front cover.
    String mimeType;
    for(const auto &f : coverFormats) {
      if(f.format == cover.format())
        mimeType = f.mimeType;
    }
    if(mimeType.isEmpty())
      mimeType = Picture::mimeTypeOf(cover.data());
    result.append(Picture(cover.data(), mimeType, Picture::FrontCover));
  }
  return result;
}

// Returns what could not be stored: an empty picture as a whole, and of a stored picture the
// fields that have no place in the item. If no picture is stored, the "covr" item is removed.
PictureList Tag::setPictures(const PictureList &pictures)
{
  CoverArtList covers;
  PictureList unstored;
  for(const Picture &picture : pictures) {
    if(picture.isEmpty()) {
      unstored.append(picture);
      continue;
    }
    String mimeType = picture.mimeType();
    if(mimeType.isEmpty())
      mimeType = Picture::mimeTypeOf(picture.data());
    CoverArt::Format format = CoverArt::Unspecified;
    for(const auto &f : coverFormats) {
      if(mimeType.upper() == String(f.mimeType).upper())
        format = f.format;
    }
    covers.append(CoverArt(format, picture.data()));

    // The MIME type is kept when the format stands for it or when there was none to lose. An
    // "image/tiff" picture is stored as unspecified, and its MIME type is returned among the lost
    // fields.
    int kept = Picture::DataField;
    if(format != CoverArt::Unspecified || picture.mimeType().isEmpty())
      kept |= Picture::MimeTypeField;
    const Picture lost = picture.without(kept);
    if(lost.fieldsSet() != 0)
      unstored.append(lost);
  }
  if(covers.isEmpty())
    removeItem("covr");
  else
    setItem("covr", Item(covers));
  return unstored;
}

// --- saving ---------------------------------------------------------------------

bool Tag::save()
{
  if(!d->file || !d->atoms)
    return false;

  // The list is built from the map alone, so an atom that read() passed over is not part of it. An
  // empty map still gives an "ilst" of 8 bytes.
  ByteVector items;
  for(const auto &entry : d->items)
    items.append(renderItem(entry.first, entry.second));
  const ByteVector ilst = renderAtom("ilst", items);

  const AtomList path = d->atoms->path("moov", "udta", "meta", "ilst");
  // The path points into the tree that reread() replaces, so it must be used up first. The tree is
  // read again after a failure too, as the file may have changed in part.
  const bool saved = path.size() == 4 ? saveExisting(ilst, path) : saveNew(ilst);
  reread();
  return saved;
}

bool Tag::saveExisting(const ByteVector &ilst, const AtomList &path)
{
  const Atom *ilstAtom = path[3];
  const Atom *meta = path[2];

  // The region: the old ilst with any "free" atom right before or after it.
  Change change{ ilstAtom->offset(), ilstAtom->length(), 0, Patches() };
  const AtomList &siblings = meta->children();
  for(unsigned int i = 0; i < siblings.size(); ++i) {
    if(siblings[i] != ilstAtom)
      continue;
    // Only the direct neighbours are taken in. A "free" of 100 bytes, a list of 600 and a "free"
    // of 332 make a region of 1032 that starts at the first "free".
    if(i > 0 && siblings[i - 1]->name() == "free") {
      change.start = siblings[i - 1]->offset();
      change.length += siblings[i - 1]->length();
    }
    if(i + 1 < siblings.size() && siblings[i + 1]->name() == "free")
      change.length += siblings[i + 1]->length();
    break;
  }
  // The lengths come from atom headers, so they are held against the real file length before
  // anything is planned.
  if(change.start + change.length > d->file->length())
    return false;

  ByteVector data = ilst;
  change.delta = static_cast<long long>(data.size()) - change.length;
  // Either the list is too big, or 1 to 7 bytes remain, too few for the header of a "free" atom.
  // In a region of 1032 bytes, a list of 1500 becomes 1500 + 8 + 548 = 2056, and all that follows
  // moves by 1024. An exact fit skips both branches.
  if(change.delta > 0 || (change.delta < 0 && change.delta > -8)) {
    data.append(padIlst(data));
    change.delta = static_cast<long long>(data.size()) - change.length;
  }
  else if(change.delta <= -8) {
    // A "free" atom fills the rest of the region, so nothing moves.
    const long long fill = change.length - data.size() - freeHeaderSize;
    // As delta is -8 or less, fill is never negative and cannot be mistaken for the -1 that asks
    // padIlst() for whole blocks. A list of 700 in a region of 1032 gives fill 324. The limit
    // keeps the atom's size within 32 bits.
    if(fill > 0xffffffffLL - freeHeaderSize)
      return false;
    data.append(padIlst(data, fill));
    change.delta = 0;
  }

  if(change.delta != 0) {
    // The "ilst" atom is not among the parents, because its header is part of the new data.
    const AtomList parents = { path[0], path[1], path[2] };
    if(!planSizes(d->file, parents, change) || !planOffsets(d->file, d->atoms, change))
      return false;
  }
  return apply(d->file, data, change);
}

bool Tag::saveNew(const ByteVector &ilst)
{
  // Version, flags and an unused field make the first 8 bytes; then come the handler type "mdir",
  // twelve reserved bytes that begin with "appl", and the zero that ends an empty name.
  ByteVector hdlr = ByteVector(8, 0) + ByteVector("mdirappl") + ByteVector(9, 0);
  ByteVector block =
      renderAtom("meta", ByteVector(4, 0) + renderAtom("hdlr", hdlr) + ilst + padIlst(ilst));

  AtomList path = d->atoms->path("moov", "udta");
  // An existing "udta" receives the new "meta" directly; otherwise a new "udta" is wrapped around
  // it and goes into "moov". Without a "moov" there is nowhere to put it.
  if(path.size() != 2) {
    path = d->atoms->path("moov");
    block = renderAtom("udta", block);
  }
  if(path.isEmpty())
    return false;

  // The block becomes the first child of the last atom of the path.
  const Atom *parent = path.back();
  // Length 0 makes this a pure insertion: the byte at start and all behind it move by the block's
  // size, while the parents' headers, which lie before start, stay.
  Change change{ parent->offset() + parent->headerSize(), 0, block.size(), Patches() };
  if(change.start > d->file->length())
    return false;
  if(!planSizes(d->file, path, change) || !planOffsets(d->file, d->atoms, change))
    return false;
  return apply(d->file, block, change);
}

bool Tag::strip()
{
  if(!d->file || !d->atoms)
    return false;
  // Cleared before the file is looked at, so the tag is empty even when the removal fails.
  d->items.clear();

  const AtomList path = d->atoms->path("moov", "udta", "meta", "ilst");
  if(path.size() != 4)
    return true;
  const Atom *meta = path[2];
  // The whole "meta" atom goes, with its handler and all other children, not just the list.
  Change change{ meta->offset(), meta->length(), -static_cast<long long>(meta->length()),
                 Patches() };
  if(change.start + change.length > d->file->length())
    return false;
  const AtomList parents = { path[0], path[1] };
  if(!planSizes(d->file, parents, change) || !planOffsets(d->file, d->atoms, change))
    return false;

  bool stripped = d->file->removeBlock(static_cast<unsigned long>(change.start),
                                       static_cast<unsigned long>(change.length));
  // As in apply(), the patches follow the removal and are written at their moved offsets; the
  // first failure ends the loop.
  for(const Patch &patch : change.patches) {
    if(!stripped)
      break;
    d->file->seek(static_cast<long>(change.moved(patch.offset)));
    stripped = d->file->writeBlock(patch.data);
  }
  reread();
  return stripped;
}

} // namespace MP4
} // namespace Orvalo
