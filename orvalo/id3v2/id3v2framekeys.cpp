/*
 * Translates between ID3v2 frames and the keys of a property map. Two constant tables drive it:
 * one pairs frame identifiers with keys, the other pairs TXXX descriptions with keys. Reading goes
 * from identifier or description to key, with a sorted copy of the first table built on first use.
 * For writing, splitProperties() sorts a map into three groups by key, and createTextualFrame()
 * turns one key with its values into a new frame, with TXXX as the last resort.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "orvalo/core/lastingstring_p.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"
#include "orvalo/id3v2/frames/commentsframe.h"
#include "orvalo/id3v2/frames/podcastframe.h"
#include "orvalo/id3v2/frames/textidentificationframe.h"
#include "orvalo/id3v2/frames/uniquefileidentifierframe.h"
#include "orvalo/id3v2/frames/unsynchronizedlyricsframe.h"
#include "orvalo/id3v2/frames/urllinkframe.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2frame_p.h"

// The mapping between frames and property keys: which frame holds which
// key, TXXX descriptions with keys of their own, and the frame a key
// becomes when a property map is written.

namespace Orvalo {
namespace ID3v2 {

namespace {

struct IdKey
{
  const char *id;
  const char *key;
};

// Read in both directions, so each identifier and each key should stay unique: keyToFrameID()
// returns the first row whose key matches. Keys must be upper case, because the searched key is
// converted before it is compared.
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

// Both columns must be upper case, since txxxToKey() and keyToTXXX() convert their argument before
// comparing. Text that is not listed is no error; each function then falls back on its argument.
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

// Identifiers of the frames that TextIdentificationFrame reads besides T...
bool isTextFrameID(const ByteVector &id)
{
  // WFED has to be named here although it begins with 'W': createTextualFrame() makes this test
  // before the one for URL frames, so "PODCASTURL" becomes a text frame.
  return (!id.isEmpty() && id[0] == 'T') || isFrameID(id, "WFED") || isFrameID(id, "MVNM") ||
         isFrameID(id, "MVIN") || isFrameID(id, "GRP1");
}

// Property maps show the recording time with a space ("2004-06-12 10:30",
// see TextIdentificationFrame::asProperties); the frame takes back the 'T'
// of the ID3v2.4 time stamp.  Other text is left as it is.
String recordingTime(const String &value)
{
  // The length is tested first so that index 10 exists. "2004-06-12" has ten characters and is
  // returned unchanged, while "2004-06-12 10:30" becomes "2004-06-12T10:30". Only the separators
  // are checked, not the digits.
  if(value.size() <= 10 || value[4] != '-' || value[7] != '-' || value[10] != ' ')
    return value;
  String stamp = value;
  stamp[10] = L'T';
  return stamp;
}

} // namespace

// The prefixes include the colon. What follows it is the frame's own part of the key, so
// "COMMENT:abc" stands for a comment with the description "abc".
const String Frame::instrumentPrefix("PERFORMER:");
const String Frame::commentPrefix("COMMENT:");
const String Frame::lyricsPrefix("LYRICS:");
const String Frame::urlPrefix("URL:");

bool isDateFrameID(const ByteVector &id) { return isDateFrameCode(frameIDCode(id)); }

// The returned reference points to storage that is never destroyed, so callers may keep it. An
// unknown identifier gives an empty key.
const String &frameKeyOf(const ByteVector &id)
{
  // Every frame of a tag comes through here: the table is searched by the
  // identifier's number, and the keys are made once and shared.
  constexpr size_t count = sizeof(frameKeyTable) / sizeof(frameKeyTable[0]);
  struct Entry
  {
    uint32_t code;
    String key;
  };
  // Never destroyed, like the records of its keys, which copies in other
  // static objects may outlive.
  static const std::vector<Entry> &table = *[] {
    auto *t = new std::vector<Entry>;
    t->reserve(count);
    for(const auto &entry : frameKeyTable)
      t->push_back({ frameIDCode(entry.id), lastingString(entry.key) });
    // The binary search below relies on this order by code.
    std::stable_sort(t->begin(), t->end(),
                     [](const Entry &a, const Entry &b) { return a.code < b.code; });
    return t;
  }();
  static const String &none = *new String();

  // Every identifier of the table has four bytes.  The date frames of
  // older versions all give "DATE".
  if(id.size() != 4)
    return none;
  const uint32_t idCode = frameIDCode(id);
  // The table has a row for TDRC only, so the codes of the other date frames are replaced by that
  // one before the search.
  const uint32_t code = isDateFrameCode(idCode) ? frameIDCode("TDRC") : idCode;
  const auto it = std::lower_bound(table.begin(), table.end(), code,
                                   [](const Entry &e, uint32_t c) { return e.code < c; });
  // lower_bound() yields the first code that is not smaller, which may belong to another
  // identifier or be the end, so equality is checked as well.
  return it != table.end() && it->code == code ? it->key : none;
}

String Frame::frameIDToKey(const ByteVector &id) { return frameKeyOf(id); }

// Ignores case: "title" gives "TIT2". An empty result means that no frame in the table stands for
// the key. "DATE" always gives TDRC, never one of the older date frames.
ByteVector Frame::keyToFrameID(const String &key)
{
  const String upper = key.upper();
  for(const auto &entry : frameKeyTable) {
    if(upper == entry.key)
      return ByteVector(entry.id);
  }
  return ByteVector();
}

// "MusicBrainz Album Id" becomes "MUSICBRAINZ_ALBUMID" through the table; an unlisted description
// such as "My Tag" is only put in upper case, as "MY TAG".
String Frame::txxxToKey(const String &description)
{
  const String upper = description.upper();
  for(const auto &entry : txxxKeyTable) {
    if(upper == entry.description)
      return String(entry.key);
  }
  return upper;
}

// Reverses txxxToKey() except for letter case: a listed key gives the upper-case description from
// the table, whatever the spelling was in the frame that was read. An unlisted key is returned
// exactly as passed.
String Frame::keyToTXXX(const String &key)
{
  const String upper = key.upper();
  for(const auto &entry : txxxKeyTable) {
    if(upper == entry.key)
      return String(entry.description);
  }
  return key;
}

// Puts each key into exactly one of the three maps. The involved people are tested first, then the
// "PERFORMER:" prefix, and the rest are left for frames of their own.
void Frame::splitProperties(const PropertyMap &original, PropertyMap &singleFrameProperties,
                            PropertyMap &tiplProperties, PropertyMap &tmclProperties)
{
  // The results are emptied before the source is read, so none of them may be the same object as
  // the original.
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

// Always returns a new frame, which the caller owns. The cases run from specific to general, and
// several need exactly one value; a key with more or fewer values then falls through to the TXXX
// frame at the end, so its values are kept.
Frame *Frame::createTextualFrame(const String &key, const StringList &values)
{
  const ByteVector id = keyToFrameID(key);
  if(!id.isEmpty()) {
    if(isTextFrameID(id)) {
      auto *frame = new TextIdentificationFrame(id, String::UTF8);
      // Each value is restored separately, because a frame may hold several time stamps.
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
    // A URL frame takes one address. With two values, "ARTISTWEBPAGE" ends up as a TXXX frame with
    // that description.
    if(id[0] == 'W' && values.size() == 1) {
      // Six zero bytes after the four-byte identifier make a complete ten-byte frame header with
      // size zero and no flags.
      auto *frame = new UrlLinkFrame(id + ByteVector(6, 0));
      frame->setUrl(values.front());
      return frame;
    }
    // Only the presence of the key counts here; the values are not used.
    if(id == "PCST")
      return new PodcastFrame();
  }

  // Stored as a unique file identifier under the MusicBrainz owner, with the value as UTF-8 bytes.
  // The comparisons from here on respect case, unlike the lookup in keyToFrameID().
  if(key == "MUSICBRAINZ_TRACKID" && values.size() == 1)
    return new UniqueFileIdentifierFrame(UniqueFileIdentifierFrame::musicBrainzOwner,
                                         values.front().data(String::UTF8));

  if((key == "LYRICS" || key.startsWith(lyricsPrefix)) && values.size() == 1) {
    auto *frame = new UnsynchronizedLyricsFrame(String::UTF8);
    // A bare "LYRICS" serves as its own description, while "LYRICS:live" gives "live". The URL
    // case below works in the same way.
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

  // A plain "COMMENT" did find COMM in the table, but that identifier is neither a text nor a URL
  // frame, so it arrives here together with the prefixed keys.
  if((key == "COMMENT" || key.startsWith(commentPrefix)) && values.size() == 1) {
    auto *frame = new CommentsFrame(String::UTF8);
    // Unlike lyrics and URLs, a bare key sets no description.
    if(key != "COMMENT")
      frame->setDescription(key.substr(commentPrefix.size()));
    frame->setText(values.front());
    return frame;
  }

  // Takes any number of values, so nothing that reaches this point is lost. A listed key such as
  // "ACOUSTID_ID" gets its description "ACOUSTID ID" back.
  return new UserTextIdentificationFrame(keyToTXXX(key), values, String::UTF8);
}

} // namespace ID3v2
} // namespace Orvalo
