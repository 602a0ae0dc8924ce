#include "orvalo/id3v2/id3v2tag.h"

#include "orvalo/core/debug_p.h"
#include "orvalo/core/file.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v1/id3v1genres.h"
#include "orvalo/id3v2/frames/attachedpictureframe.h"
#include "orvalo/id3v2/frames/chapterframe.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/tableofcontentsframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"
#include "orvalo/id3v2/frames/unknownframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2extendedheader.h"
#include "orvalo/id3v2/id3v2footer.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2synchdata.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

namespace Orvalo {
namespace ID3v2 {

namespace {

const unsigned int minPaddingSize = 1024;
const long long maxPaddingSize = 1024 * 1024;
// Files from this size on may keep up to 1% of their length as padding.
const long long largeFileSize = 102400;

const Latin1StringHandler *defaultLatin1Handler()
{
  static const Latin1StringHandler handler;
  return &handler;
}

const Latin1StringHandler *currentLatin1Handler = nullptr;

// A field count or text that starts with a number ("3/12") as unsigned;
// negative numbers are no track or year.
unsigned int leadingNumber(const String &s)
{
  const int n = s.toInt();
  return n > 0 ? static_cast<unsigned int>(n) : 0;
}

// Frames that several of a kind share are told apart by a description, an
// owner or an element ID: "ID/description" in the unsupported-data list
// names the first such frame.  Both sides become bytes to compare: text as
// its UTF-16 code units, element IDs as the Latin-1 bytes of the entry.
ByteVector textKey(const String &s) { return s.data(String::UTF16BE); }

ByteVector latin1Key(const String &s) { return s.data(String::Latin1); }

ByteVector toKey(const String &s) { return textKey(s); }

ByteVector toKey(const ByteVector &v) { return v; }

template <class T, class R, R (T::*describe)() const>
bool keyOf(const Frame *frame, ByteVector *key)
{
  const T *described = dynamic_cast<const T *>(frame);
  if(!described)
    return false;
  *key = toKey((described->*describe)());
  return true;
}

struct DescribedFrame
{
  const char *id;
  bool (*frameKey)(const Frame *frame, ByteVector *key);
  ByteVector (*entryKey)(const String &description);
};

const DescribedFrame describedFrames[] = {
  { "TXXX", &keyOf<UserTextIdentificationFrame, String, &UserTextIdentificationFrame::description>,
    &textKey },
  { "WXXX", &keyOf<UserUrlLinkFrame, String, &UserUrlLinkFrame::description>, &textKey },
  { "COMM", &keyOf<CommentsFrame, String, &CommentsFrame::description>, &textKey },
  { "USLT", &keyOf<UnsynchronizedLyricsFrame, String, &UnsynchronizedLyricsFrame::description>,
    &textKey },
  { "UFID", &keyOf<UniqueFileIdentifierFrame, String, &UniqueFileIdentifierFrame::owner>,
    &textKey },
  { "CHAP", &keyOf<ChapterFrame, ByteVector, &ChapterFrame::elementID>, &latin1Key },
  { "CTOC", &keyOf<TableOfContentsFrame, ByteVector, &TableOfContentsFrame::elementID>,
    &latin1Key },
};

TextIdentificationFrame *newTextFrame(const char *id, const String &text)
{
  TextIdentificationFrame *frame = new TextIdentificationFrame(ByteVector(id, 4), String::Latin1);
  frame->setText(text);
  return frame;
}

} // namespace

class Tag::TagPrivate : public PooledRecord
{
public:
  // The tag owns its frames and deletes them itself.  An auto-deleting list
  // would hand the frames to a caller's copy of frameList() as soon as the
  // tag's own list detached from it, and that copy would delete them.
  ~TagPrivate()
  {
    for(Frame *frame : static_cast<const FrameList &>(frameList))
      delete frame;
    delete extendedHeader;
    delete footer;
  }

  // Takes the frames out of both containers in one pass over each, so that
  // removing many frames stays linear in the number of frames.
  void take(const std::unordered_set<Frame *> &frames)
  {
    if(frames.empty())
      return;
    for(auto it = frameList.begin(); it != frameList.end();) {
      if(frames.count(*it))
        it = frameList.erase(it);
      else
        ++it;
    }
    if(!hasMap())
      return;
    for(auto &entry : map()) {
      FrameList &list = entry.second;
      for(auto it = list.begin(); it != list.end();) {
        if(frames.count(*it))
          it = list.erase(it);
        else
          ++it;
      }
    }
  }

  const FrameFactory *factory = nullptr;
  File *file = nullptr;
  long long tagOffset = -1;
  Header header;
  ExtendedHeader *extendedHeader = nullptr;
  Footer *footer = nullptr;
  FrameList frameList;

  // The frames by identifier, made on the first call that asks for them: a
  // scan that reads the common fields and the property map never does.  From
  // then on addFrame() and removeFrame() keep it up to date.
  const FrameListMap &map() const
  {
    if(!mapBuilt.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(mapMutex);
      if(!mapBuilt.load(std::memory_order_relaxed)) {
        for(Frame *frame : frameList)
          frameListMap[frameIDOf(frame)].append(frame);
        mapBuilt.store(true, std::memory_order_release);
      }
    }
    return frameListMap;
  }
  FrameListMap &map()
  {
    static_cast<const TagPrivate *>(this)->map();
    return frameListMap;
  }

  // The first frame with identifier id, found without the map.
  template <size_t N>
  Frame *first(const char (&id)[N]) const
  {
    for(Frame *frame : frameList) {
      if(isFrameID(frameIDOf(frame), id))
        return frame;
    }
    return nullptr;
  }

private:
  mutable FrameListMap frameListMap;
  mutable std::atomic<bool> mapBuilt{ false };
  mutable std::mutex mapMutex;

public:
  // Whether the map has been made; until then there is nothing to keep up to date.
  bool hasMap() const { return mapBuilt.load(std::memory_order_acquire); }
};

////////////////////////////////////////////////////////////////////////////////
// Latin1StringHandler
////////////////////////////////////////////////////////////////////////////////

Latin1StringHandler::Latin1StringHandler() = default;

Latin1StringHandler::~Latin1StringHandler() = default;

String Latin1StringHandler::parse(const ByteVector &data) const
{
  return String(data, String::Latin1);
}

////////////////////////////////////////////////////////////////////////////////
// Tag
////////////////////////////////////////////////////////////////////////////////

Tag::Tag() : d(new TagPrivate()) { d->factory = FrameFactory::instance(); }

Tag::Tag(File *file, long long tagOffset, const FrameFactory *factory) : d(new TagPrivate())
{
  d->factory = factory ? factory : FrameFactory::instance();
  d->file = file;
  d->tagOffset = tagOffset;
  read();
}

Tag::~Tag() { delete d; }

// A library scan asks every tag for these; the identifiers are compared as
// literals, which costs no call.
String Tag::title() const
{
  const Frame *frame = d->first("TIT2");
  return frame ? frame->toString() : String();
}

String Tag::artist() const
{
  const Frame *frame = d->first("TPE1");
  return frame ? frame->toString() : String();
}

String Tag::album() const
{
  const Frame *frame = d->first("TALB");
  return frame ? frame->toString() : String();
}

String Tag::comment() const
{
  // The comment without description is the main one.
  const Frame *first = nullptr;
  for(const Frame *frame : d->frameList) {
    if(!isFrameID(frameIDOf(frame), "COMM"))
      continue;
    if(!first)
      first = frame;
    const CommentsFrame *comment = dynamic_cast<const CommentsFrame *>(frame);
    if(comment && comment->description().isEmpty())
      return comment->toString();
  }
  return first ? first->toString() : String();
}

String Tag::genre() const
{
  const TextIdentificationFrame *frame =
      dynamic_cast<const TextIdentificationFrame *>(d->first("TCON"));
  if(!frame)
    return String();

  // Most frames name one genre.
  const StringList fields = frame->fieldList();
  int number = 0;
  if(fields.size() == 1 && !fields.front().isEmpty() && !isNumericGenre(fields.front(), &number))
    return fields.front();

  StringList genres;
  for(const String &field : fields) {
    if(field.isEmpty())
      continue;
    // Numbers without a name (192 and above) add nothing.
    const String name = isNumericGenre(field, &number) ? ID3v1::genre(number) : field;
    if(!name.isEmpty() && !genres.contains(name))
      genres.append(name);
  }
  return genres.toString(" ");
}

unsigned int Tag::year() const
{
  const Frame *frame = d->first("TDRC");
  return frame ? leadingNumber(frame->toString().substr(0, 4)) : 0;
}

unsigned int Tag::track() const
{
  const Frame *frame = d->first("TRCK");
  return frame ? leadingNumber(frame->toString()) : 0;
}

void Tag::setTitle(const String &s) { setTextFrame("TIT2", s); }

void Tag::setArtist(const String &s) { setTextFrame("TPE1", s); }

void Tag::setAlbum(const String &s) { setTextFrame("TALB", s); }

void Tag::setComment(const String &s)
{
  if(s.isEmpty()) {
    removeFrames("COMM");
    return;
  }

  // An edited frame is the caller's now: a discard flag read from the file
  // must not drop it.  A first frame that holds no comment (undecodable)
  // would lose the text, so a new frame takes it.
  const FrameList &frames = frameList("COMM");
  CommentsFrame *target = nullptr;
  for(Frame *frame : frames) {
    CommentsFrame *comment = dynamic_cast<CommentsFrame *>(frame);
    if(comment && comment->description().isEmpty()) {
      target = comment;
      break;
    }
  }
  if(!target && !frames.isEmpty())
    target = dynamic_cast<CommentsFrame *>(frames.front());
  if(target) {
    target->setText(s);
    target->header()->setTagAlterPreservation(false);
    return;
  }

  CommentsFrame *comment = new CommentsFrame(d->factory->defaultTextEncoding());
  addFrame(comment);
  comment->setText(s);
}

void Tag::setGenre(const String &s)
{
  if(s.isEmpty())
    removeFrames("TCON");
  else
    setTextFrame("TCON", s);
}

void Tag::setYear(unsigned int i)
{
  if(i == 0)
    removeFrames("TDRC");
  else
    setTextFrame("TDRC", String::number(static_cast<int>(i)));
}

void Tag::setTrack(unsigned int i)
{
  if(i == 0)
    removeFrames("TRCK");
  else
    setTextFrame("TRCK", String::number(static_cast<int>(i)));
}

bool Tag::isEmpty() const { return d->frameList.isEmpty(); }

PropertyMap Tag::properties() const
{
  PropertyMap properties;
  for(const Frame *frame : d->frameList)
    frame->addProperties(properties);
  return properties;
}

PropertyMap Tag::setProperties(const PropertyMap &origProperties)
{
  PropertyMap single;
  PropertyMap tipl;
  PropertyMap tmcl;
  Frame::splitProperties(origProperties, single, tipl, tmcl);

  // Frames that already say what the map says stay as they are; the map
  // keeps only what still needs a frame.
  std::unordered_set<Frame *> obsolete;
  for(const auto &entry : frameListMap()) {
    for(Frame *frame : entry.second) {
      const PropertyMap frameProperties = frame->asProperties();
      // An undecoded frame says nothing; when the map sets its key, the new
      // frame takes its place rather than standing behind it.
      if(frameProperties.isEmpty() && single.contains(Frame::frameIDToKey(entry.first))) {
        obsolete.insert(frame);
        continue;
      }
      PropertyMap *target = &single;
      if(entry.first == "TIPL")
        target = &tipl;
      else if(entry.first == "TMCL")
        target = &tmcl;

      if(target == &single ? !single.contains(frameProperties) : frameProperties != *target) {
        obsolete.insert(frame);
        continue;
      }
      target->erase(frameProperties);
      // The map restates what the frame says, so it is the caller's now, as
      // after a setter: a discard flag read from the file must not drop it.
      if(!frameProperties.isEmpty())
        frame->header()->setTagAlterPreservation(false);
    }
  }

  d->take(obsolete);
  for(Frame *frame : obsolete)
    delete frame;

  // A key with an empty value list is removed (above) and makes no frame;
  // only PODCAST, a flag whose frame holds no value, is set by one.
  for(PropertyMap *map : { &single, &tipl, &tmcl }) {
    StringList emptyKeys;
    for(const auto &entry : *map) {
      if(entry.second.isEmpty() && Frame::keyToFrameID(entry.first) != "PCST")
        emptyKeys.append(entry.first);
    }
    for(const String &key : emptyKeys)
      map->erase(key);
  }

  if(!tipl.isEmpty())
    addFrame(TextIdentificationFrame::createTIPLFrame(tipl));
  if(!tmcl.isEmpty())
    addFrame(TextIdentificationFrame::createTMCLFrame(tmcl));
  for(const auto &entry : single) {
    Frame *frame = Frame::createTextualFrame(entry.first, entry.second);
    if(frame)
      addFrame(frame);
  }

  return PropertyMap();
}

void Tag::removeUnsupportedProperties(const StringList &properties)
{
  const String unknownPrefix("UNKNOWN/");
  std::unordered_set<Frame *> obsolete;
  // properties().unsupportedData() names a kind once per frame, so each
  // entry is handled once; an "ID/description" entry removes one frame per
  // time it is listed.
  std::set<String> done;
  std::map<const DescribedFrame *, std::map<ByteVector, unsigned int>> described;

  for(const String &property : properties) {
    if(property.size() >= 6 && !property.startsWith(unknownPrefix)) {
      const ByteVector id = property.substr(0, 4).data(String::Latin1);
      for(const DescribedFrame &kind : describedFrames) {
        if(id == kind.id) {
          ++described[&kind][kind.entryKey(property.substr(5))];
          break;
        }
      }
      continue;
    }
    if(!done.insert(property).second)
      continue;
    if(property.startsWith(unknownPrefix)) {
      const String id = property.substr(unknownPrefix.size());
      if(id.size() != 4)
        continue;
      for(Frame *frame : frameList(id.data(String::Latin1))) {
        if(dynamic_cast<UnknownFrame *>(frame))
          obsolete.insert(frame);
      }
    }
    else if(property.size() == 4) {
      for(Frame *frame : frameList(property.data(String::Latin1)))
        obsolete.insert(frame);
    }
  }

  // One pass over the frames of each kind, in tag order: the first frames
  // that match take the entries.
  for(auto &kind : described) {
    for(Frame *frame : frameList(kind.first->id)) {
      ByteVector key;
      if(!kind.first->frameKey(frame, &key))
        continue;
      const auto wanted = kind.second.find(key);
      if(wanted != kind.second.end() && wanted->second > 0) {
        obsolete.insert(frame);
        --wanted->second;
      }
    }
  }

  d->take(obsolete);
  for(Frame *frame : obsolete)
    delete frame;
}

Header *Tag::header() const { return &d->header; }

ExtendedHeader *Tag::extendedHeader() const { return d->extendedHeader; }

Footer *Tag::footer() const { return d->footer; }

const FrameListMap &Tag::frameListMap() const { return d->map(); }

const FrameList &Tag::frameList() const { return d->frameList; }

const FrameList &Tag::frameList(const ByteVector &frameID) const
{
  static const FrameList empty;
  const FrameListMap &map = d->map();
  const auto it = map.find(frameID);
  return it == map.end() ? empty : it->second;
}

void Tag::addFrame(Frame *frame)
{
  if(!frame)
    return;
  d->frameList.append(frame);
  if(d->hasMap())
    d->map()[frameIDOf(frame)].append(frame);
}

void Tag::removeFrame(Frame *frame, bool del)
{
  auto it = d->frameList.find(frame);
  if(it == d->frameList.end())
    return;
  d->frameList.erase(it);

  // A frame whose identifier was changed after it was added is still listed
  // under the old one.
  if(!d->hasMap()) {
    if(del)
      delete frame;
    return;
  }
  bool listed = false;
  FrameListMap &map = d->map();
  auto entry = map.find(frame->frameID());
  if(entry != map.end()) {
    auto pos = entry->second.find(frame);
    if(pos != entry->second.end()) {
      entry->second.erase(pos);
      listed = true;
    }
  }
  if(!listed)
    d->take({ frame });

  if(del)
    delete frame;
}

void Tag::removeFrames(const ByteVector &id)
{
  const FrameList frames = frameList(id);
  d->take(std::unordered_set<Frame *>(frames.begin(), frames.end()));
  for(Frame *frame : frames)
    delete frame;
}

int Tag::pictureFields()
{
  return Picture::TypeField | Picture::MimeTypeField | Picture::DescriptionField |
         Picture::DataField;
}

PictureList Tag::pictures() const
{
  // A scan asks for the pictures once: the frames by identifier are not
  // made for that, but once they are, they are what the tag lists.
  static const ByteVector id("APIC", 4);
  PictureList list;
  const bool mapped = d->hasMap();
  for(const Frame *frame : mapped ? frameList(id) : d->frameList) {
    if(!mapped && frameIDOf(frame) != id)
      continue;
    const auto *apic = dynamic_cast<const AttachedPictureFrame *>(frame);
    if(!apic)
      continue;
    list.append(Picture(apic->picture(), apic->mimeType(), static_cast<Picture::Type>(apic->type()),
                        apic->description()));
  }
  return list;
}

PictureList Tag::setPictures(const PictureList &pictures)
{
  removeFrames("APIC");
  PictureList unstored;
  for(const Picture &picture : pictures) {
    if(picture.isEmpty()) {
      unstored.append(picture);
      continue;
    }
    int kept = pictureFields();
    if(picture.type() < 0 || picture.type() > 0xFF)
      kept &= ~Picture::TypeField;
    auto *frame = new AttachedPictureFrame();
    frame->setTextEncoding(d->factory->defaultTextEncoding());
    frame->setMimeType(picture.mimeType());
    if(kept & Picture::TypeField)
      frame->setType(static_cast<AttachedPictureFrame::Type>(picture.type()));
    else
      frame->setType(AttachedPictureFrame::FrontCover);
    frame->setDescription(picture.description());
    frame->setPicture(picture.data());
    addFrame(frame);
    const Picture lost = picture.without(kept);
    if(lost.fieldsSet() != 0)
      unstored.append(lost);
  }
  return unstored;
}

ByteVector Tag::render() const { return render(Version4); }

ByteVector Tag::render(int version) const { return render(version == 3 ? Version3 : Version4); }

ByteVector Tag::render(Version version) const
{
  const unsigned int frameVersion = version == Version3 ? 3 : 4;

  FrameList newFrames;
  FrameList downgraded;
  if(version == Version3)
    downgradeFrames(&downgraded, &newFrames);
  const FrameList &frames = version == Version3 ? downgraded : d->frameList;

  // Render every frame first and copy once, so that a tag of many frames is
  // not reallocated frame by frame.
  std::vector<ByteVector> rendered;
  rendered.reserve(frames.size());
  unsigned long long frameBytes = 0;
  for(Frame *frame : frames) {
    frame->header()->setVersion(frameVersion);
    // Frames of version 2.2 that kept their 3-byte identifier cannot be
    // written, and frames flagged for dropping are not.
    if(frame->header()->frameID().size() != 4 || frame->header()->tagAlterPreservation())
      continue;
    const ByteVector data = frame->render();
    if(data.size() <= Frame::headerSize(frameVersion))
      continue;
    rendered.push_back(data);
    frameBytes += data.size();
  }

  // Keep the old size when the tag shrank, so that the file need not move,
  // unless that leaves too much unused.
  const unsigned long long originalSize = d->header.tagSize();
  unsigned long long paddingSize = minPaddingSize;
  if(frameBytes < originalSize) {
    long long threshold = minPaddingSize;
    if(d->file) {
      const long long fileLength = d->file->length();
      if(fileLength >= largeFileSize)
        threshold = std::min(fileLength / 100, maxPaddingSize);
    }
    paddingSize = originalSize - frameBytes;
    if(paddingSize > static_cast<unsigned long long>(threshold))
      paddingSize = minPaddingSize;
  }

  const unsigned int tagSize = static_cast<unsigned int>(frameBytes + paddingSize);
  ByteVector tagData(Header::size() + tagSize, '\0');
  char *out = tagData.data() + Header::size();
  for(const ByteVector &data : rendered) {
    std::memcpy(out, data.data(), data.size());
    out += data.size();
  }

  for(Frame *frame : static_cast<const FrameList &>(newFrames))
    delete frame;

  d->header.setMajorVersion(frameVersion);
  d->header.setTagSize(tagSize);
  const ByteVector headerData = d->header.render();
  std::memcpy(tagData.data(), headerData.data(), std::min(headerData.size(), Header::size()));
  return tagData;
}

const Latin1StringHandler *Tag::latin1StringHandler()
{
  return currentLatin1Handler ? currentLatin1Handler : defaultLatin1Handler();
}

void Tag::setLatin1StringHandler(const Latin1StringHandler *handler)
{
  currentLatin1Handler = handler;
}

void Tag::read()
{
  File *file = d->file;
  if(!file || !file->isOpen() || d->tagOffset < 0)
    return;

  file->seek(static_cast<long>(d->tagOffset));
  const ByteVector headerData = file->readBlock(Header::size());
  // Without a header there is no tag.
  if(headerData.size() < Header::size() || !headerData.startsWith(Header::fileIdentifier())) {
    ORVALO_DEBUG("ID3v2::Tag: no \"ID3\" header at ", d->tagOffset);
    return;
  }
  d->header.setData(headerData);

  if(d->header.tagSize() != 0) {
    // Read no more than the file holds, whatever the header claims.
    const long long available = file->length() - (d->tagOffset + Header::size());
    const long long wanted =
        std::min<long long>(d->header.tagSize(), std::max<long long>(available, 0));
    if(wanted < d->header.tagSize())
      ORVALO_DEBUG("ID3v2::Tag: the tag at ", d->tagOffset, " claims ", d->header.tagSize(),
                   " bytes; the file holds ", wanted, " behind its header");
    if(wanted > 0)
      parse(file->readBlock(static_cast<unsigned long>(wanted)));
  }

  // Tags that directly follow this one are not read; their bytes are
  // counted in this tag's size so that a save replaces them too.
  unsigned long long extra = 0;
  for(;;) {
    file->seek(static_cast<long>(d->tagOffset + extra + d->header.completeTagSize()));
    const ByteVector next = file->readBlock(Header::size());
    if(next.size() < Header::size() || !next.startsWith(Header::fileIdentifier()))
      break;
    const Header nextHeader(next);
    if(d->header.tagSize() + extra + nextHeader.completeTagSize() > 0xFFFFFFFFULL) {
      ORVALO_DEBUG("ID3v2::Tag: the tag that follows makes the tags larger than 4 GiB");
      break;
    }
    // A header that claims more bytes than the file holds is no tag; taking
    // its size would make a save replace the audio behind it.
    const long long nextEnd = d->tagOffset + static_cast<long long>(extra) +
                              d->header.completeTagSize() + nextHeader.completeTagSize();
    if(nextEnd > file->length()) {
      ORVALO_DEBUG("ID3v2::Tag: the tag that follows claims ", nextHeader.completeTagSize(),
                   " bytes, past the end of the file");
      break;
    }
    extra += nextHeader.completeTagSize();
  }
  if(extra != 0)
    d->header.setTagSize(static_cast<unsigned int>(d->header.tagSize() + extra));
}

void Tag::parse(const ByteVector &origData)
{
  const unsigned int version = d->header.majorVersion();

  // Before 2.4 unsynchronisation applies to the whole body; 2.4 tags undo it
  // frame by frame (the factory does).  Only const access from here on: the
  // frames share the body's bytes, and a write access would copy them.
  const ByteVector data =
      d->header.unsynchronisation() && version < 4 ? SynchData::decode(origData) : origData;

  unsigned long long position = 0;

  if(d->header.extendedHeader()) {
    if(!d->extendedHeader)
      d->extendedHeader = new ExtendedHeader();
    d->extendedHeader->setData(data);
    // A 2.4 extended header counts its own size bytes; a 2.3 one does not.
    unsigned long long skip = d->extendedHeader->size();
    if(version == 3)
      skip += 4;
    if(skip <= data.size())
      position = skip;
    else
      ORVALO_DEBUG("ID3v2::Tag: the extended header claims ", skip, " bytes of a body of ",
                   data.size(), "; it is not skipped");
  }

  const unsigned int frameHeaderSize = Frame::headerSize(version);
  while(position + frameHeaderSize < data.size()) {
    // A zero byte where a frame identifier should be starts the padding.
    if(data[static_cast<unsigned int>(position)] == 0)
      break;

    // A frame of size 0 holds nothing; some writers put such frames (an
    // empty TENC, WXXX, TCOP or MCDI) in front of the ones that matter.  Its
    // header is stepped over; a save leaves it out.
    // (Identifier and size have 3 bytes each in version 2.2, else 4.)
    const unsigned int fieldSize = version < 3 ? 3 : 4;
    const auto at = static_cast<unsigned int>(position);
    const char *sizeBytes = data.data() + at + fieldSize;
    if(std::all_of(sizeBytes, sizeBytes + fieldSize, [](char c) { return c == 0; }) &&
       isValidFrameID(data, at, fieldSize)) {
      ORVALO_DEBUG("ID3v2::Tag: frame ", Debug::id(data.mid(at, fieldSize)), " at body offset ",
                   position, " has size 0; it is skipped");
      position += frameHeaderSize;
      continue;
    }

    Frame *frame =
        d->factory->createFrame(data.mid(static_cast<unsigned int>(position)), &d->header);
    if(!frame) {
      ORVALO_DEBUG("ID3v2::Tag: no frame at body offset ", position, " (",
                   Debug::id(data.mid(static_cast<unsigned int>(position), frameHeaderSize)),
                   "); the tag ends there with ", d->frameList.size(), " frames");
      break;
    }
    if(frame->size() == 0) {
      ORVALO_DEBUG("ID3v2::Tag: frame ", Debug::id(frame->frameID()), " at body offset ", position,
                   " has size 0; the tag ends there");
      delete frame;
      break;
    }
    addFrame(frame);
    position += frame->size() + static_cast<unsigned long long>(frameHeaderSize);
  }

  d->factory->rebuildAggregateFrames(this);
}

void Tag::setTextFrame(const ByteVector &id, const String &value)
{
  if(value.isEmpty()) {
    removeFrames(id);
    return;
  }

  // As for comments, an edited frame loses a discard flag read from the
  // file; a first frame that holds no text (encrypted, or kept undecoded)
  // would hide the new value from every reader, so it is replaced.
  const FrameList &frames = frameList(id);
  if(!frames.isEmpty()) {
    if(TextIdentificationFrame *text = dynamic_cast<TextIdentificationFrame *>(frames.front())) {
      text->setText(value);
      text->header()->setTagAlterPreservation(false);
      return;
    }
    removeFrames(id);
  }

  TextIdentificationFrame *frame =
      new TextIdentificationFrame(id, d->factory->defaultTextEncoding());
  addFrame(frame);
  frame->setText(value);
}

void Tag::downgradeFrames(FrameList *frames, FrameList *newFrames) const
{
  // 2.4 frames that 2.3 has no place for.
  static const char *const unknownInV23[] = { "ASPI", "EQU2", "RVA2", "SEEK", "SIGN",
                                              "TDRL", "TDTG", "TMOO", "TPRO", "TSST" };

  const Frame *tdor = nullptr;
  const Frame *tdrc = nullptr;
  const TextIdentificationFrame *tipl = nullptr;
  const TextIdentificationFrame *tmcl = nullptr;
  const TextIdentificationFrame *tcon = nullptr;

  for(Frame *frame : d->frameList) {
    const ByteVector id = frame->frameID();
    if(std::any_of(std::begin(unknownInV23), std::end(unknownInV23),
                   [&id](const char *other) { return id == other; }))
      continue;

    if(id == "TDOR")
      tdor = frame;
    else if(id == "TDRC")
      tdrc = frame;
    else if(id == "TIPL" && dynamic_cast<TextIdentificationFrame *>(frame))
      tipl = static_cast<TextIdentificationFrame *>(frame);
    else if(id == "TMCL" && dynamic_cast<TextIdentificationFrame *>(frame))
      tmcl = static_cast<TextIdentificationFrame *>(frame);
    else if(id == "TCON" && dynamic_cast<TextIdentificationFrame *>(frame))
      tcon = static_cast<TextIdentificationFrame *>(frame);
    else
      frames->append(frame);
  }

  auto add = [frames, newFrames](Frame *frame) {
    frames->append(frame);
    newFrames->append(frame);
  };

  if(tdor) {
    const String text = tdor->toString();
    if(text.size() >= 4)
      add(newTextFrame("TORY", text.substr(0, 4)));
  }

  // The 2.4 recording time yyyy-MM-ddTHH:mm becomes year, DDMM and HHMM.
  if(tdrc) {
    const String text = tdrc->toString();
    if(text.size() >= 4) {
      add(newTextFrame("TYER", text.substr(0, 4)));
      if(text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        add(newTextFrame("TDAT", text.substr(8, 2) + text.substr(5, 2)));
        if(text.size() >= 16 && text[10] == 'T' && text[13] == ':')
          add(newTextFrame("TIME", text.substr(11, 2) + text.substr(14, 2)));
      }
    }
  }

  // Musician credits and other involved people share IPLS in 2.3.
  if(tipl || tmcl) {
    StringList people;
    for(const TextIdentificationFrame *frame : { tmcl, tipl }) {
      if(!frame)
        continue;
      const StringList fields = frame->fieldList();
      auto it = fields.begin();
      while(it != fields.end()) {
        auto role = it++;
        if(it == fields.end())
          break;
        people.append(*role);
        people.append(*it++);
      }
    }
    TextIdentificationFrame *ipls =
        new TextIdentificationFrame(ByteVector("IPLS", 4), String::Latin1);
    ipls->setText(people);
    add(ipls);
  }

  // 2.3 writes genres as "(number)" references followed by at most one
  // free-text genre.
  if(tcon) {
    const StringList fields = tcon->fieldList();
    String text;
    String freeText;
    for(const String &field : fields) {
      int number = 0;
      if(isNumericGenre(field, &number) || field == "RX" || field == "CR") {
        text += "(" + field + ")";
        continue;
      }
      const int index = fields.size() > 1 ? ID3v1::genreIndex(field) : 255;
      if(index != 255)
        text += "(" + String::number(index) + ")";
      else if(freeText.isEmpty())
        freeText = field;
    }
    add(newTextFrame("TCON", text + freeText));
  }
}

} // namespace ID3v2
} // namespace Orvalo
