#include "orvalo/id3v2/id3v2framefactory.h"

#include "orvalo/core/debug_p.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v1/id3v1genres.h"
#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/frames/chapterframe.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/eventtimingcodesframe.h"
#include "orvalo/id3v2/frames/generalencapsulatedobjectframe.h"
#include "orvalo/id3v2/frames/ownershipframe.h"
#include "orvalo/id3v2/frames/podcastframe.h"
#include "orvalo/id3v2/frames/popularimeterframe.h"
#include "orvalo/id3v2/frames/privateframe.h"
#include "orvalo/id3v2/frames/relativevolumeframe.h"
#include "orvalo/id3v2/frames/synchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/tableofcontentsframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"
#include "orvalo/id3v2/frames/unknownframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "orvalo/id3v2/id3v2tag.h"

#include <algorithm>
#include <cstring>

namespace Orvalo {
namespace ID3v2 {

namespace {

struct IdPair
{
  constexpr IdPair(const char *from, const char *to) : from(frameIDCode(from)), to(to) {}
  uint32_t from;
  const char *to;
};

// Version 2.2 identifiers and their 2.4 equivalents.
const IdPair frameTranslation22[] = {
  { "BUF", "RBUF" }, { "CNT", "PCNT" }, { "COM", "COMM" }, { "CRA", "AENC" }, { "ETC", "ETCO" },
  { "GEO", "GEOB" }, { "IPL", "TIPL" }, { "MCI", "MCDI" }, { "MLL", "MLLT" }, { "POP", "POPM" },
  { "REV", "RVRB" }, { "SLT", "SYLT" }, { "STC", "SYTC" }, { "TAL", "TALB" }, { "TBP", "TBPM" },
  { "TCM", "TCOM" }, { "TCO", "TCON" }, { "TCP", "TCMP" }, { "TCR", "TCOP" }, { "TDY", "TDLY" },
  { "TEN", "TENC" }, { "TFT", "TFLT" }, { "TKE", "TKEY" }, { "TLA", "TLAN" }, { "TLE", "TLEN" },
  { "TMT", "TMED" }, { "TOA", "TOPE" }, { "TOF", "TOFN" }, { "TOL", "TOLY" }, { "TOR", "TDOR" },
  { "TOT", "TOAL" }, { "TP1", "TPE1" }, { "TP2", "TPE2" }, { "TP3", "TPE3" }, { "TP4", "TPE4" },
  { "TPA", "TPOS" }, { "TPB", "TPUB" }, { "TRC", "TSRC" }, { "TRD", "TDRC" }, { "TRK", "TRCK" },
  { "TS2", "TSO2" }, { "TSA", "TSOA" }, { "TSC", "TSOC" }, { "TSP", "TSOP" }, { "TSS", "TSSE" },
  { "TST", "TSOT" }, { "TT1", "TIT1" }, { "TT2", "TIT2" }, { "TT3", "TIT3" }, { "TXT", "TEXT" },
  { "TXX", "TXXX" }, { "TYE", "TDRC" }, { "UFI", "UFID" }, { "ULT", "USLT" }, { "WAF", "WOAF" },
  { "WAR", "WOAR" }, { "WAS", "WOAS" }, { "WCM", "WCOM" }, { "WCP", "WCOP" }, { "WPB", "WPUB" },
  { "WXX", "WXXX" }, { "PCS", "PCST" }, { "TCT", "TCAT" }, { "TDR", "TDRL" }, { "TDS", "TDES" },
  { "TID", "TGID" }, { "WFD", "WFED" }, { "MVN", "MVNM" }, { "MVI", "MVIN" }, { "GP1", "GRP1" },
};

// Version 2.3 identifiers that 2.4 renamed.
const IdPair frameTranslation23[] = {
  { "TORY", "TDOR" },
  { "TYER", "TDRC" },
  { "IPLS", "TIPL" },
};

// Frames without a 2.4 equivalent; they are read but not written back.
constexpr uint32_t deprecatedFrames22[] = { frameIDCode("CRM"), frameIDCode("EQU"),
                                            frameIDCode("LNK"), frameIDCode("RVA"),
                                            frameIDCode("TIM"), frameIDCode("TSI"),
                                            frameIDCode("TDA") };
constexpr uint32_t deprecatedFrames23[] = { frameIDCode("EQUA"), frameIDCode("RVAD"),
                                            frameIDCode("TIME"), frameIDCode("TRDA"),
                                            frameIDCode("TSIZ"), frameIDCode("TDAT") };

template <size_t N>
bool contains(const uint32_t (&list)[N], uint32_t code)
{
  return std::find(std::begin(list), std::end(list), code) != std::end(list);
}

template <size_t N>
bool translate(const IdPair (&table)[N], Frame::Header *header)
{
  const uint32_t code = frameIDCode(frameIDOf(header));
  for(const IdPair &pair : table) {
    if(pair.from == code) {
      header->setFrameID(ByteVector(pair.to, 4));
      return true;
    }
  }
  return false;
}

// Old writers refer to ID3v1 genres by number, as in "(17)" or "(17)Rock";
// "(RX)" and "(CR)" stand for Remix and Cover.  The codes are kept as
// numbers unless the text behind them already names the genre.
void normaliseGenre(TextIdentificationFrame *frame)
{
  // Most genres are plain names, which stay as they are: only codes and
  // empty fields change the list.
  const StringList original = frame->fieldList();
  if(!original.isEmpty() && std::none_of(original.begin(), original.end(), [](const String &s) {
       return s.isEmpty() || s[0] == '(';
     }))
    return;

  const String close(")");
  StringList fields;
  for(const String &s : original) {
    const unsigned int length = s.length();
    unsigned int pos = 0;
    while(pos < length && s[pos] == '(') {
      const int end = s.find(close, static_cast<int>(pos) + 1);
      if(end < 0)
        break;
      const String code = s.substr(pos + 1, static_cast<unsigned int>(end) - pos - 1);
      pos = static_cast<unsigned int>(end) + 1;
      int number = 0;
      bool keep = code == "RX" || code == "CR";
      if(!keep && isNumericGenre(code, &number)) {
        // Only compare when the lengths agree, so that a field of many codes
        // is not copied once per code.
        const String name = ID3v1::genre(number);
        keep = name.length() != length - pos || s.substr(pos) != name;
      }
      if(keep)
        fields.append(code);
    }
    if(pos < length)
      fields.append(s.substr(pos));
  }
  if(fields.isEmpty())
    fields.append(String());
  frame->setText(fields);
}

// The text of an unknown frame whose body is an encoding byte and a string.
// An encrypted body holds no readable text.
bool unknownFrameText(const Frame *frame, String *text)
{
  const UnknownFrame *unknown = dynamic_cast<const UnknownFrame *>(frame);
  if(!unknown || unknown->header()->encryption())
    return false;
  const ByteVector data = unknown->data();
  const unsigned char encoding = static_cast<unsigned char>(data.at(0));
  if(data.size() < 5 || encoding > String::UTF8)
    return false;
  *text = String(data.mid(1), static_cast<String::Type>(encoding));
  return true;
}

} // namespace

class __attribute__((visibility("hidden"))) FrameFactory::FrameFactoryPrivate
{
public:
  String::Type defaultEncoding = String::Latin1;
  bool useDefaultEncoding = false;

  // The class of a frame by its identifier.  Identifiers not listed here
  // are text frames when they start with 'T', URL frames when they start
  // with 'W', and unknown frames otherwise.
  Frame *create(const ByteVector &data, Frame::Header *header, const Header *tagHeader) const
  {
    const ByteVector &id = frameIDOf(header);
    switch(frameIDCode(id)) {
    case frameIDCode("TXXX"):
      return encoded<UserTextIdentificationFrame>(data, header, tagHeader);
    case frameIDCode("WFED"):
    case frameIDCode("MVNM"):
    case frameIDCode("MVIN"):
    case frameIDCode("GRP1"):
      return text(data, header, tagHeader);
    case frameIDCode("COMM"):
      return encoded<CommentsFrame>(data, header, tagHeader);
    case frameIDCode("WXXX"):
      return encoded<UserUrlLinkFrame>(data, header, tagHeader);
    case frameIDCode("APIC"):
      return encoded<AttachedPictureFrame>(data, header, tagHeader);
    case frameIDCode("PIC"):
      return encoded<AttachedPictureFrameV22>(data, header, tagHeader);
    case frameIDCode("RVA2"):
      return plain<RelativeVolumeFrame>(data, header, tagHeader);
    case frameIDCode("UFID"):
      return plain<UniqueFileIdentifierFrame>(data, header, tagHeader);
    case frameIDCode("GEOB"):
      return encoded<GeneralEncapsulatedObjectFrame>(data, header, tagHeader);
    case frameIDCode("USLT"):
      return encoded<UnsynchronizedLyricsFrame>(data, header, tagHeader);
    case frameIDCode("SYLT"):
      return encoded<SynchronizedLyricsFrame>(data, header, tagHeader);
    case frameIDCode("ETCO"):
      return plain<EventTimingCodesFrame>(data, header, tagHeader);
    case frameIDCode("POPM"):
      return plain<PopularimeterFrame>(data, header, tagHeader);
    case frameIDCode("PRIV"):
      return plain<PrivateFrame>(data, header, tagHeader);
    case frameIDCode("OWNE"):
      return encoded<OwnershipFrame>(data, header, tagHeader);
    case frameIDCode("CHAP"):
      return withTagHeader<ChapterFrame>(data, header, tagHeader);
    case frameIDCode("CTOC"):
      return withTagHeader<TableOfContentsFrame>(data, header, tagHeader);
    case frameIDCode("PCST"):
      return plain<PodcastFrame>(data, header, tagHeader);
    default:
      break;
    }
    const char first = id.isEmpty() ? '\0' : id[0];
    if(first == 'T')
      return text(data, header, tagHeader);
    if(first == 'W')
      return plain<UrlLinkFrame>(data, header, tagHeader);
    return plain<UnknownFrame>(data, header, tagHeader);
  }

  template <class T>
  Frame *plain(const ByteVector &data, Frame::Header *header, const Header *) const
  {
    return new T(data, header);
  }

  // Classes with a text encoding, which a default encoding overrides.
  template <class T>
  Frame *encoded(const ByteVector &data, Frame::Header *header, const Header *) const
  {
    T *frame = new T(data, header);
    if(useDefaultEncoding)
      frame->setTextEncoding(defaultEncoding);
    return frame;
  }

  // Classes with embedded frames, which they read with the tag's header.
  template <class T>
  Frame *withTagHeader(const ByteVector &data, Frame::Header *header, const Header *tagHeader) const
  {
    return new T(tagHeader, data, header);
  }

  Frame *text(const ByteVector &data, Frame::Header *header, const Header *tagHeader) const
  {
    Frame *frame = encoded<TextIdentificationFrame>(data, header, tagHeader);
    if(isFrameID(frameIDOf(frame), "TCON"))
      normaliseGenre(static_cast<TextIdentificationFrame *>(frame));
    return frame;
  }
};

FrameFactory *FrameFactory::instance()
{
  static FrameFactory factory;
  return &factory;
}

FrameFactory::FrameFactory() : d(new FrameFactoryPrivate()) {}

FrameFactory::~FrameFactory() { delete d; }

Frame *FrameFactory::createFrame(const ByteVector &data, Header *tagHeader) const
{
  return createFrame(data, static_cast<const Header *>(tagHeader));
}

Frame *FrameFactory::createFrame(const ByteVector &data, unsigned int version) const
{
  Header tagHeader;
  tagHeader.setMajorVersion(version);
  return createFrame(data, &tagHeader);
}

Frame *FrameFactory::createFrame(const ByteVector &data, bool synchSafeInts) const
{
  return createFrame(data, synchSafeInts ? 4U : 3U);
}

Frame *FrameFactory::createFrame(const ByteVector &origData, const Header *tagHeader) const
{
  if(!tagHeader)
    return nullptr;

  const unsigned int version = tagHeader->majorVersion();
  Frame::Header *header = new Frame::Header(origData, version);
  const unsigned int headerSize = Frame::Header::size(version);
  const unsigned int frameSize = header->frameSize();
  const ByteVector &frameID = frameIDOf(header);

  if(frameID.size() != (version < 3 ? 3U : 4U) ||
     (header->dataLengthIndicator() ? frameSize <= 4 : frameSize == 0) ||
     frameSize > origData.size()) {
    ORVALO_DEBUG("ID3v2::FrameFactory: frame ", Debug::id(frameID), " of size ", frameSize,
                 " does not fit the ", origData.size(), " bytes left in the tag");
    delete header;
    return nullptr;
  }

  // Some 2.3 writers keep a 2.2 identifier and pad it with a zero byte.
  // Such an identifier is checked as the three bytes it has, before it is
  // translated.
  bool validID = isValidFrameID(frameID, 0, frameID.size());
  if(version == 3 && frameID.at(3) == '\0') {
    header->setFrameID(frameID.mid(0, 3));
    validID = isValidFrameID(frameID, 0, frameID.size());
    header->setVersion(2);
    updateFrame(header);
    header->setVersion(3);
  }

  if(!validID) {
    ORVALO_DEBUG("ID3v2::FrameFactory: \"", Debug::id(frameID), "\" is no frame identifier");
    delete header;
    return nullptr;
  }

  auto build = [&](const ByteVector &data) -> Frame * {
    // An encrypted body cannot be read; it is kept as it is.  (Compressed
    // bodies are always inflated: zlib is built in.)
    if(header->encryption())
      return new UnknownFrame(data, header);

    if(!updateFrame(header)) {
      header->setTagAlterPreservation(true);
      return new UnknownFrame(data, header);
    }

    return d->create(data, header, tagHeader);
  };

  // Frames read their body through Frame::fieldData(), which never reaches
  // behind the frame, so they can read the tag's bytes where they are.  In
  // version 2.4 unsynchronisation is undone frame by frame; the header's
  // size stays the stored one, which is what the tag reader steps over.
  const bool synchronised =
      version >= 4 && (tagHeader->unsynchronisation() || header->unsynchronisation());
  if(synchronised)
    return build(origData.mid(0, headerSize) +
                 SynchData::decode(origData.mid(headerSize, frameSize)));
  return build(origData);
}

void FrameFactory::rebuildAggregateFrames(Tag *tag) const
{
  if(!tag || tag->header()->majorVersion() >= 4)
    return;

  // Version 2.2 names the date and time frames TDA and TIM.  The frames are
  // looked for in the frame list: the map by identifier is made only for
  // callers that ask for it.
  const bool v22 = tag->header()->majorVersion() < 3;
  Frame *tdrcFrame = nullptr, *tdatFrame = nullptr, *timeFrame = nullptr;
  unsigned int tdrcCount = 0, tdatCount = 0, timeCount = 0;
  for(Frame *frame : tag->frameList()) {
    const ByteVector &id = frameIDOf(frame);
    if(isFrameID(id, "TDRC") && ++tdrcCount == 1)
      tdrcFrame = frame;
    else if((v22 ? isFrameID(id, "TDA") : isFrameID(id, "TDAT")) && ++tdatCount == 1)
      tdatFrame = frame;
    else if((v22 ? isFrameID(id, "TIM") : isFrameID(id, "TIME")) && ++timeCount == 1)
      timeFrame = frame;
  }
  if(tdrcCount != 1 || tdatCount != 1)
    return;

  TextIdentificationFrame *tdrc = dynamic_cast<TextIdentificationFrame *>(tdrcFrame);
  String date;
  if(!tdrc || tdrc->fieldList().size() != 1 || tdrc->fieldList().front().size() != 4 ||
     !unknownFrameText(tdatFrame, &date) || date.size() != 4)
    return;

  // TDAT is DDMM, TIME is HHMM; the 2.4 form is yyyy-MM-ddTHH:mm.
  String text = tdrc->fieldList().front() + "-" + date.substr(2, 2) + "-" + date.substr(0, 2);

  String time;
  if(timeCount == 1 && unknownFrameText(timeFrame, &time) && time.size() == 4)
    text += "T" + time.substr(0, 2) + ":" + time.substr(2, 2);

  // TDAT and TIME stay in the tag, flagged to be dropped when it is written.
  tdrc->setText(text);
}

String::Type FrameFactory::defaultTextEncoding() const { return d->defaultEncoding; }

void FrameFactory::setDefaultTextEncoding(String::Type encoding)
{
  d->useDefaultEncoding = true;
  d->defaultEncoding = encoding;
}

bool FrameFactory::updateFrame(Frame::Header *header) const
{
  const ByteVector &id = frameIDOf(header);

  switch(header->version()) {
  case 2:
    if(contains(deprecatedFrames22, frameIDCode(id)))
      return false;
    translate(frameTranslation22, header);
    return true;
  case 3:
    if(contains(deprecatedFrames23, frameIDCode(id)))
      return false;
    translate(frameTranslation23, header);
    return true;
  default:
    // Some 2.4 writers misspell the recording time.
    if(isFrameID(id, "TRDC"))
      header->setFrameID(ByteVector("TDRC", 4));
    return true;
  }
}

} // namespace ID3v2
} // namespace Orvalo
