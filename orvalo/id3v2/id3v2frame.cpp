#include "orvalo/id3v2/id3v2frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orvalo/core/stringlist.h"
#include "orvalo/core/zlibinflate_p.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/podcastframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "orvalo/id3v2/id3v2synchdata_p.h"
#include "orvalo/id3v2/id3v2tag.h"

namespace Orvalo {
namespace ID3v2 {

namespace {

const unsigned int v22HeaderSize = 6;
const unsigned int v23HeaderSize = 10;

// Inflating a frame may give at most this many bytes per compressed byte,
// plus a little: real compressed frames are text or already-compressed
// images, and the bound keeps a tag of hostile frames (deflate reaches
// ratios of 1000:1) from taking far more memory than the file.
const unsigned int maxInflationRatio = 32;
const unsigned int inflationSlack = 256;

struct IdKey
{
  const char *id;
  const char *key;
};

const IdKey frameKeyTable[] = {
  { "TALB", "ALBUM" },
  { "TBPM", "BPM" },
  { "TCOM", "COMPOSER" },
  { "TCON", "GENRE" },
  { "TCOP", "COPYRIGHT" },
  { "TDEN", "ENCODINGTIME" },
  { "TDLY", "PLAYLISTDELAY" },
  { "TDOR", "ORIGINALDATE" },
  { "TDRC", "DATE" },
  { "TDRL", "RELEASEDATE" },
  { "TDTG", "TAGGINGDATE" },
  { "TENC", "ENCODEDBY" },
  { "TEXT", "LYRICIST" },
  { "TFLT", "FILETYPE" },
  { "TIT1", "WORK" },
  { "TIT2", "TITLE" },
  { "TIT3", "SUBTITLE" },
  { "TKEY", "INITIALKEY" },
  { "TLAN", "LANGUAGE" },
  { "TLEN", "LENGTH" },
  { "TMED", "MEDIA" },
  { "TMOO", "MOOD" },
  { "TOAL", "ORIGINALALBUM" },
  { "TOFN", "ORIGINALFILENAME" },
  { "TOLY", "ORIGINALLYRICIST" },
  { "TOPE", "ORIGINALARTIST" },
  { "TOWN", "OWNER" },
  { "TPE1", "ARTIST" },
  { "TPE2", "ALBUMARTIST" },
  { "TPE3", "CONDUCTOR" },
  { "TPE4", "REMIXER" },
  { "TPOS", "DISCNUMBER" },
  { "TPRO", "PRODUCEDNOTICE" },
  { "TPUB", "LABEL" },
  { "TRCK", "TRACKNUMBER" },
  { "TRSN", "RADIOSTATION" },
  { "TRSO", "RADIOSTATIONOWNER" },
  { "TSOA", "ALBUMSORT" },
  { "TSOC", "COMPOSERSORT" },
  { "TSOP", "ARTISTSORT" },
  { "TSOT", "TITLESORT" },
  { "TSO2", "ALBUMARTISTSORT" },
  { "TSRC", "ISRC" },
  { "TSSE", "ENCODING" },
  { "WCOP", "COPYRIGHTURL" },
  { "WOAF", "FILEWEBPAGE" },
  { "WOAR", "ARTISTWEBPAGE" },
  { "WOAS", "AUDIOSOURCEWEBPAGE" },
  { "WORS", "RADIOSTATIONWEBPAGE" },
  { "WPAY", "PAYMENTWEBPAGE" },
  { "WPUB", "PUBLISHERWEBPAGE" },
  { "COMM", "COMMENT" },
  { "PCST", "PODCAST" },
  { "TCAT", "PODCASTCATEGORY" },
  { "TDES", "PODCASTDESC" },
  { "TGID", "PODCASTID" },
  { "WFED", "PODCASTURL" },
  { "MVNM", "MOVEMENTNAME" },
  { "MVIN", "MOVEMENTNUMBER" },
  { "GRP1", "GROUPING" },
  { "TCMP", "COMPILATION" },
};

struct DescriptionKey
{
  const char *description;
  const char *key;
};

const DescriptionKey txxxKeyTable[] = {
  { "MUSICBRAINZ ALBUM ID", "MUSICBRAINZ_ALBUMID" },
  { "MUSICBRAINZ ARTIST ID", "MUSICBRAINZ_ARTISTID" },
  { "MUSICBRAINZ ALBUM ARTIST ID", "MUSICBRAINZ_ALBUMARTISTID" },
  { "MUSICBRAINZ ALBUM RELEASE COUNTRY", "RELEASECOUNTRY" },
  { "MUSICBRAINZ ALBUM STATUS", "RELEASESTATUS" },
  { "MUSICBRAINZ ALBUM TYPE", "RELEASETYPE" },
  { "MUSICBRAINZ RELEASE GROUP ID", "MUSICBRAINZ_RELEASEGROUPID" },
  { "MUSICBRAINZ RELEASE TRACK ID", "MUSICBRAINZ_RELEASETRACKID" },
  { "MUSICBRAINZ WORK ID", "MUSICBRAINZ_WORKID" },
  { "ACOUSTID ID", "ACOUSTID_ID" },
  { "ACOUSTID FINGERPRINT", "ACOUSTID_FINGERPRINT" },
  { "MUSICIP PUID", "MUSICIP_PUID" },
};

// Four bytes 'A'..'Z' or '0'..'9' at offset; fewer than four is invalid.
bool isValidFrameID(const ByteVector &data, unsigned long long offset)
{
  if(offset + 4 > data.size())
    return false;
  for(unsigned int i = 0; i < 4; ++i) {
    const char c = data[static_cast<int>(offset + i)];
    if(!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

// Identifiers of the frames that TextIdentificationFrame reads besides T...
bool isTextFrameID(const ByteVector &id)
{
  return (!id.isEmpty() && id[0] == 'T') || id == "WFED" || id == "MVNM" || id == "MVIN" ||
         id == "GRP1";
}

// Property maps show the recording time with a space ("2004-06-12 10:30",
// see TextIdentificationFrame::asProperties); the frame takes back the 'T'
// of the ID3v2.4 time stamp.  Other text is left as it is.
String recordingTime(const String &value)
{
  if(value.size() <= 10 || value[4] != '-' || value[7] != '-' || value[10] != ' ')
    return value;
  String stamp = value;
  stamp[10] = L'T';
  return stamp;
}

} // namespace

const ByteVector &textDelimiterOf(String::Type t)
{
  // Read for every text field: made once, shared afterwards.
  static const ByteVector wide(2, 0);
  static const ByteVector narrow(1, 0);
  if(t == String::UTF16 || t == String::UTF16BE || t == String::UTF16LE)
    return wide;
  return narrow;
}

////////////////////////////////////////////////////////////////////////////////
// Language, description and text (COMM, USLT)
////////////////////////////////////////////////////////////////////////////////

void parseLanguageText(const ByteVector &data, String::Type &encoding, ByteVector &language,
                       String &description, String &text)
{
  if(data.size() < 5)
    return;

  encoding = encodingFromByte(data[0]);
  language = data.mid(1, 3);

  // The description ends at the first delimiter; the text is the rest and
  // must not be empty.
  const unsigned int descriptionStart = 4;
  const int alignment = (encoding == String::Latin1 || encoding == String::UTF8) ? 1 : 2;
  const ByteVector &delimiter = textDelimiterOf(encoding);
  const int end = data.find(delimiter, descriptionStart, alignment);
  if(end < 0)
    return;
  const unsigned int textStart = static_cast<unsigned int>(end) + delimiter.size();
  if(textStart >= data.size())
    return;

  const ByteVector descriptionBytes =
      data.mid(descriptionStart, static_cast<unsigned int>(end) - descriptionStart);
  const ByteVector textBytes = data.mid(textStart);
  if(encoding == String::Latin1) {
    description = Tag::latin1StringHandler()->parse(descriptionBytes);
    text = Tag::latin1StringHandler()->parse(textBytes);
  }
  else {
    description = String(descriptionBytes, encoding);
    text = String(textBytes, encoding);
  }
}

ByteVector renderLanguageText(String::Type encoding, const ByteVector &language,
                              const String &description, const String &text)
{
  ByteVector v;
  v.append(static_cast<char>(encoding));
  v.append(language.size() == 3 ? language : ByteVector("XXX"));
  v.append(description.data(encoding));
  v.append(Frame::textDelimiter(encoding));
  v.append(text.data(encoding));
  return v;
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

const String Frame::instrumentPrefix("PERFORMER:");
const String Frame::commentPrefix("COMMENT:");
const String Frame::lyricsPrefix("LYRICS:");
const String Frame::urlPrefix("URL:");

class Frame::FramePrivate
{
public:
  Header *header = nullptr;
};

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

String Frame::frameIDToKey(const ByteVector &id)
{
  const char *lookup = nullptr;
  if(id == "TRDA" || id == "TDAT" || id == "TYER" || id == "TIME")
    lookup = "TDRC";
  // Every frame of a tag comes through here: compare the raw bytes
  // without building a vector per lookup.  Every identifier of the table
  // has four bytes.
  const char *bytes = lookup ? lookup : id.data();
  if(!lookup && id.size() != 4)
    return String();
  // The keys are made once and shared: every text frame asks for one.
  static const std::vector<String> keys = [] {
    std::vector<String> k;
    for(const auto &entry : frameKeyTable)
      k.emplace_back(entry.key);
    return k;
  }();
  for(size_t n = 0; n < sizeof(frameKeyTable) / sizeof(frameKeyTable[0]); ++n) {
    if(std::memcmp(frameKeyTable[n].id, bytes, 4) == 0)
      return keys[n];
  }
  return String();
}

ByteVector Frame::keyToFrameID(const String &key)
{
  const String upper = key.upper();
  for(const auto &entry : frameKeyTable) {
    if(upper == entry.key)
      return ByteVector(entry.id);
  }
  return ByteVector();
}

String Frame::txxxToKey(const String &description)
{
  const String upper = description.upper();
  for(const auto &entry : txxxKeyTable) {
    if(upper == entry.description)
      return String(entry.key);
  }
  return upper;
}

String Frame::keyToTXXX(const String &key)
{
  const String upper = key.upper();
  for(const auto &entry : txxxKeyTable) {
    if(upper == entry.key)
      return String(entry.description);
  }
  return key;
}

void Frame::splitProperties(const PropertyMap &original, PropertyMap &singleFrameProperties,
                            PropertyMap &tiplProperties, PropertyMap &tmclProperties)
{
  singleFrameProperties.clear();
  tiplProperties.clear();
  tmclProperties.clear();
  const auto &involved = TextIdentificationFrame::involvedPeopleMap();
  for(auto it = original.begin(); it != original.end(); ++it) {
    if(involved.contains(it->first))
      tiplProperties.insert(it->first, it->second);
    else if(it->first.startsWith(instrumentPrefix))
      tmclProperties.insert(it->first, it->second);
    else
      singleFrameProperties.insert(it->first, it->second);
  }
}

Frame *Frame::createTextualFrame(const String &key, const StringList &values)
{
  const ByteVector id = keyToFrameID(key);
  if(!id.isEmpty()) {
    if(isTextFrameID(id)) {
      auto *frame = new TextIdentificationFrame(id, String::UTF8);
      if(id == "TDRC") {
        StringList stamps;
        for(const String &value : values)
          stamps.append(recordingTime(value));
        frame->setText(stamps);
      }
      else {
        frame->setText(values);
      }
      return frame;
    }
    if(id[0] == 'W' && values.size() == 1) {
      auto *frame = new UrlLinkFrame(id + ByteVector(6, 0));
      frame->setUrl(values.front());
      return frame;
    }
    if(id == "PCST")
      return new PodcastFrame();
  }

  if(key == "MUSICBRAINZ_TRACKID" && values.size() == 1)
    return new UniqueFileIdentifierFrame(UniqueFileIdentifierFrame::musicBrainzOwner,
                                         values.front().data(String::UTF8));

  if((key == "LYRICS" || key.startsWith(lyricsPrefix)) && values.size() == 1) {
    auto *frame = new UnsynchronizedLyricsFrame(String::UTF8);
    frame->setDescription(key == "LYRICS" ? key : key.substr(lyricsPrefix.size()));
    frame->setText(values.front());
    return frame;
  }

  if((key == "URL" || key.startsWith(urlPrefix)) && values.size() == 1) {
    auto *frame = new UserUrlLinkFrame(String::UTF8);
    frame->setDescription(key == "URL" ? key : key.substr(urlPrefix.size()));
    frame->setUrl(values.front());
    return frame;
  }

  if((key == "COMMENT" || key.startsWith(commentPrefix)) && values.size() == 1) {
    auto *frame = new CommentsFrame(String::UTF8);
    if(key != "COMMENT")
      frame->setDescription(key.substr(commentPrefix.size()));
    frame->setText(values.front());
    return frame;
  }

  return new UserTextIdentificationFrame(keyToTXXX(key), values, String::UTF8);
}

String::Type Frame::checkEncoding(const StringList &fields, String::Type encoding)
{
  return checkEncoding(fields, encoding, 4);
}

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
  if(deleteCurrent && d->header != h)
    delete d->header;
  d->header = h;
}

void Frame::parse(const ByteVector &data)
{
  if(d->header)
    d->header->setData(data, 4U);
  else
    d->header = new Header(data, 4U);

  parseFields(fieldData(data));
}

ByteVector Frame::fieldData(const ByteVector &frameData) const
{
  const Header *h = d->header;
  const unsigned int headerSize = Header::size(h->version());
  if(frameData.size() <= headerSize)
    return ByteVector();

  // Never reach behind the frame: the data may run on to the end of the tag.
  // The content is cut out once, straight from the frame's data.
  const unsigned int bodySize =
      std::min<unsigned int>(h->frameSize(), frameData.size() - headerSize);

  // An encrypted body cannot be decoded; it is kept whole, flag bytes
  // included, so that it can be written back as it was.
  if(h->encryption())
    return frameData.mid(headerSize, bodySize);

  const FrameExtras::Extras extras =
      FrameExtras::read(frameData, headerSize, bodySize, h->version(), FrameExtras::flagsOf(h));
  if(extras.size >= bodySize)
    return ByteVector();

  const unsigned int contentStart = headerSize + extras.size;
  const unsigned int contentSize = bodySize - extras.size;

  if(h->compression()) {
    // A stated length that differs from what inflates is accepted.
    const unsigned long long bound =
        static_cast<unsigned long long>(contentSize) * maxInflationRatio + inflationSlack;
    const unsigned int maxSize =
        static_cast<unsigned int>(std::min<unsigned long long>(bound, zlib::maxDecompressedSize));
    return zlib::decompress(frameData.mid(contentStart, contentSize), maxSize);
  }

  return frameData.mid(contentStart,
                       extras.hasLength ? std::min(extras.length, contentSize) : contentSize);
}

String Frame::readStringField(const ByteVector &data, String::Type encoding, int *position)
{
  const int start = position ? *position : 0;
  if(start < 0 || static_cast<unsigned int>(start) >= data.size())
    return String();

  const ByteVector &delimiter = textDelimiterOf(encoding);
  const int end = data.find(delimiter, start, delimiter.size());
  if(end < start)
    return String();

  const ByteVector bytes = data.mid(start, end - start);
  String str;
  if(encoding == String::Latin1)
    str = ID3v2::Tag::latin1StringHandler()->parse(bytes);
  else
    str = String(bytes, encoding);

  if(position)
    *position = end + static_cast<int>(delimiter.size());
  return str;
}

String::Type Frame::checkTextEncoding(const StringList &fields, String::Type encoding) const
{
  return checkEncoding(fields, encoding, d->header ? d->header->version() : 4);
}

////////////////////////////////////////////////////////////////////////////////
// Frame::Header
////////////////////////////////////////////////////////////////////////////////

class Frame::Header::HeaderPrivate
{
public:
  ByteVector frameID;
  unsigned int frameSize = 0;
  unsigned int version = 4;

  bool tagAlterPreservation = false;
  bool fileAlterPreservation = false;
  bool readOnly = false;
  bool groupingIdentity = false;
  bool compression = false;
  bool encryption = false;
  bool unsynchronisation = false;
  bool dataLengthIndicator = false;

  // Set for an encrypted frame whose stored body is written back as read.
  bool keepsEncryptedBody = false;
};

Frame::Header::Header(const ByteVector &data, bool synchSafeInts) : d(new HeaderPrivate())
{
  setData(data, synchSafeInts);
}

Frame::Header::Header(const ByteVector &data, unsigned int version) : d(new HeaderPrivate())
{
  setData(data, version);
}

Frame::Header::~Header() { delete d; }

void Frame::Header::setData(const ByteVector &data, bool synchSafeInts)
{
  setData(data, synchSafeInts ? 4U : 3U);
}

namespace {

// The identifier gets its own bytes, so that a kept identifier does not hold
// the whole tag; they are copied into the storage it already has rather than
// into a new vector per frame.
void setFrameIDBytes(ByteVector &id, const ByteVector &data, unsigned int size)
{
  id.resize(size);
  std::memcpy(id.data(), data.data(), size);
}

} // namespace

void Frame::Header::setData(const ByteVector &data, unsigned int version)
{
  d->version = version;

  if(version < 3) {
    // Identifier (3), size (3), no flags.
    if(data.size() < 3)
      return;
    setFrameIDBytes(d->frameID, data, 3);
    d->frameSize = data.size() < v22HeaderSize ? 0 : data.toUInt(3, 3, true);
    return;
  }

  if(data.size() < 4)
    return;
  setFrameIDBytes(d->frameID, data, 4);

  if(data.size() < v23HeaderSize) {
    d->frameSize = 0;
    return;
  }

  const unsigned char status = static_cast<unsigned char>(data[8]);
  const unsigned char format = static_cast<unsigned char>(data[9]);

  if(version == 3) {
    d->frameSize = data.toUInt(4, true);

    d->tagAlterPreservation = (status & 0x80) != 0;
    d->fileAlterPreservation = (status & 0x40) != 0;
    d->readOnly = (status & 0x20) != 0;
    d->compression = (format & 0x80) != 0;
    d->encryption = (format & 0x40) != 0;
    d->groupingIdentity = (format & 0x20) != 0;
    return;
  }

  d->frameSize = SynchData::toUInt(data, 4);

  // Version 2.4 sizes are synch-safe, but some writers store plain integers.
  // Only sizes of 128 and more read differently; take the plain value when
  // only it lands on the next frame's identifier.
  if(d->frameSize >= 128 && !isValidFrameID(data, d->frameSize + 10ULL)) {
    const unsigned int plainSize = data.toUInt(4, true);
    if(isValidFrameID(data, plainSize + 10ULL))
      d->frameSize = plainSize;
  }

  d->tagAlterPreservation = (status & 0x40) != 0;
  d->fileAlterPreservation = (status & 0x20) != 0;
  d->readOnly = (status & 0x10) != 0;
  d->groupingIdentity = (format & 0x40) != 0;
  d->compression = (format & 0x08) != 0;
  d->encryption = (format & 0x04) != 0;
  d->unsynchronisation = (format & 0x02) != 0;
  d->dataLengthIndicator = (format & 0x01) != 0;
}

ByteVector Frame::Header::frameID() const { return d->frameID; }

const ByteVector &frameIDOf(const Frame::Header *header)
{
  static const ByteVector none;
  return header ? header->d->frameID : none;
}

const ByteVector &frameIDOf(const Frame *frame) { return frameIDOf(frame->header()); }

void Frame::Header::setFrameID(const ByteVector &id) { d->frameID = id.mid(0, 4); }

unsigned int Frame::Header::frameSize() const { return d->frameSize; }

void Frame::Header::setFrameSize(unsigned int size) { d->frameSize = size; }

unsigned int Frame::Header::version() const { return d->version; }

void Frame::Header::setVersion(unsigned int version) { d->version = version; }

unsigned int Frame::Header::size() { return v23HeaderSize; }

unsigned int Frame::Header::size(unsigned int version)
{
  return version < 3 ? v22HeaderSize : v23HeaderSize;
}

bool Frame::Header::tagAlterPreservation() const { return d->tagAlterPreservation; }

void Frame::Header::setTagAlterPreservation(bool discard) { d->tagAlterPreservation = discard; }

bool Frame::Header::fileAlterPreservation() const { return d->fileAlterPreservation; }

bool Frame::Header::frameAlterPreservation() const { return fileAlterPreservation(); }

bool Frame::Header::readOnly() const { return d->readOnly; }

bool Frame::Header::groupingIdentity() const { return d->groupingIdentity; }

bool Frame::Header::compression() const { return d->compression; }

bool Frame::Header::encryption() const { return d->encryption; }

bool Frame::Header::unsynchronisation() const { return d->unsynchronisation; }

bool Frame::Header::unsycronisation() const { return unsynchronisation(); }

bool Frame::Header::dataLengthIndicator() const { return d->dataLengthIndicator; }

ByteVector Frame::Header::render() const
{
  ByteVector v = d->frameID;
  v.append(d->version == 3 ? ByteVector::fromUInt(d->frameSize, true)
                           : SynchData::fromUInt(d->frameSize));

  char format = 0;
  if(d->keepsEncryptedBody && d->encryption) {
    // The body still carries the flag bytes of these four flags.
    if(d->version == 3) {
      format =
          static_cast<char>((d->compression ? 0x80 : 0) | 0x40 | (d->groupingIdentity ? 0x20 : 0));
    }
    else {
      format = static_cast<char>((d->groupingIdentity ? 0x40 : 0) | (d->compression ? 0x08 : 0) |
                                 0x04 | (d->compression || d->dataLengthIndicator ? 0x01 : 0));
    }
  }
  v.append(static_cast<char>(0));
  v.append(format);
  return v;
}

void Frame::Header::setKeepsEncryptedBody(bool keep) { d->keepsEncryptedBody = keep; }

} // namespace ID3v2
} // namespace Orvalo
