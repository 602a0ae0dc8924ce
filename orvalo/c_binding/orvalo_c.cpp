/*
 * Lets C code use the library's files, tags and audio properties through opaque handles, which are
 * the C++ pointers themselves under another type. Text from tags leaves as heap copies, released
 * one by one or, when managed, all at once; pictures leave as pointers into a cache kept per file.
 * The encoding switch, the string list and the cache are globals shared by all files, and nothing
 * here locks them, so calls that use them must not overlap between threads.
 */
#include "orvalo/c_binding/orvalo_c.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/file.h"
#include "orvalo/core/list.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"
#include "orvalo/fileref/formattable_p.h"
#include "orvalo/id3v2/id3v2framefactory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Orvalo;

namespace {

// Applies to text in both directions, at the moment of each conversion; copies already given out
// keep their encoding.
bool unicodeStrings = true;
bool stringManagement = true;
// Not auto-deleting: at unload only the links go; the strings are freed by
// orvalo_tag_free_strings() alone.
List<char *> strings;

// A reinterpret_cast adjusts no addresses, so a handle must be made from a pointer of the very
// type it is cast back to, not from one to a derived class.
File *toFile(Orvalo_File *file) { return reinterpret_cast<File *>(file); }
const File *toFile(const Orvalo_File *file) { return reinterpret_cast<const File *>(file); }
Tag *toTag(Orvalo_Tag *tag) { return reinterpret_cast<Tag *>(tag); }
const Tag *toTag(const Orvalo_Tag *tag) { return reinterpret_cast<const Tag *>(tag); }
const AudioProperties *toProperties(const Orvalo_AudioProperties *properties)
{
  return reinterpret_cast<const AudioProperties *>(properties);
}

String toString(const char *text)
{
  return String(text, unicodeStrings ? String::UTF8 : String::Latin1);
}

// A heap copy of the text up to its first zero byte, listed when managed.
char *toCString(const String &text)
{
  char *copy = ::strdup(text.to8Bit(unicodeStrings).c_str());
  // Once listed, a copy belongs to orvalo_tag_free_strings(); passing it to orvalo_free() too
  // would free it twice. A failed strdup() gives null and is not listed.
  if(copy && stringManagement)
    strings.append(copy);
  return copy;
}

int toInt(bool value) { return value ? 1 : 0; }

// The pictures handed out for one file, with their text in the encoding of
// the time, kept until the file goes or its pictures change: the caller gets
// pointers into them.  (Containers of types local to this file only, so that
// no container instance is exported.)
struct CachedPicture
{
  Picture picture;
  ByteVector data;
  std::string mimeType;
  std::string description;
};

typedef std::vector<CachedPicture> PictureCache;

// Keyed by address, so an entry must go before its file is deleted; a new file at the same address
// would otherwise find the old pictures. Map nodes do not move, so adding a file leaves pointers
// into other entries intact.
std::map<const File *, PictureCache> pictureCaches;

// Reads the pictures on the first request and answers later ones from the cache, an empty result
// included. The vector is filled before a caller gets a pointer into it, so growing it cannot
// leave one dangling.
const PictureCache &picturesOf(const File *file)
{
  auto found = pictureCaches.find(file);
  if(found != pictureCaches.end())
    return found->second;
  PictureCache &cache = pictureCaches[file];
  for(const Picture &p : file->pictures()) {
    cache.push_back({ p, p.data(), p.mimeType().to8Bit(unicodeStrings),
                      p.description().to8Bit(unicodeStrings) });
  }
  return cache;
}

} // namespace

extern "C" {

void orvalo_set_strings_unicode(int unicode) { unicodeStrings = unicode != 0; }

void orvalo_set_string_management_enabled(int management) { stringManagement = management != 0; }

void orvalo_free(void *pointer) { std::free(pointer); }

Orvalo_File *orvalo_file_new(const char *filename)
{
  return reinterpret_cast<Orvalo_File *>(FileRef::create(filename, true, AudioProperties::Average));
}

Orvalo_File *orvalo_file_new_type(const char *filename, Orvalo_File_Type type)
{
  const Formats::Format *format = Formats::byCType(type);
  if(!format)
    return nullptr;
  return reinterpret_cast<Orvalo_File *>(
      format->open.path(filename, true, AudioProperties::Average));
}

// Drops the cached pictures first, which ends the pointers given out for them; a null handle
// passes through both steps without effect.
void orvalo_file_free(Orvalo_File *file)
{
  pictureCaches.erase(toFile(file));
  delete toFile(file);
}

int orvalo_file_is_valid(const Orvalo_File *file) { return toInt(toFile(file)->isValid()); }

Orvalo_Tag *orvalo_file_tag(const Orvalo_File *file)
{
  return reinterpret_cast<Orvalo_Tag *>(toFile(file)->tag());
}

const Orvalo_AudioProperties *orvalo_file_audioproperties(const Orvalo_File *file)
{
  return reinterpret_cast<const Orvalo_AudioProperties *>(toFile(file)->audioProperties());
}

int orvalo_file_save(Orvalo_File *file) { return toInt(toFile(file)->saveWithMode()); }

void orvalo_file_set_save_mode(Orvalo_File *file, Orvalo_Save_Mode mode)
{
  // Values other than the two named ones, unknown ones included, select in-place saving.
  switch(mode) {
  case Orvalo_Save_Safe:
    toFile(file)->setSaveMode(File::Safe);
    break;
  case Orvalo_Save_SafeOrInPlace:
    toFile(file)->setSaveMode(File::SafeOrInPlace);
    break;
  default:
    toFile(file)->setSaveMode(File::InPlace);
    break;
  }
}

const char *orvalo_file_save_error(const Orvalo_File *file) { return toFile(file)->saveError(); }

char *orvalo_tag_title(const Orvalo_Tag *tag) { return toCString(toTag(tag)->title()); }

char *orvalo_tag_artist(const Orvalo_Tag *tag) { return toCString(toTag(tag)->artist()); }

char *orvalo_tag_album(const Orvalo_Tag *tag) { return toCString(toTag(tag)->album()); }

char *orvalo_tag_comment(const Orvalo_Tag *tag) { return toCString(toTag(tag)->comment()); }

char *orvalo_tag_genre(const Orvalo_Tag *tag) { return toCString(toTag(tag)->genre()); }

unsigned int orvalo_tag_year(const Orvalo_Tag *tag) { return toTag(tag)->year(); }

unsigned int orvalo_tag_track(const Orvalo_Tag *tag) { return toTag(tag)->track(); }

void orvalo_tag_set_title(Orvalo_Tag *tag, const char *title)
{
  toTag(tag)->setTitle(toString(title));
}

void orvalo_tag_set_artist(Orvalo_Tag *tag, const char *artist)
{
  toTag(tag)->setArtist(toString(artist));
}

void orvalo_tag_set_album(Orvalo_Tag *tag, const char *album)
{
  toTag(tag)->setAlbum(toString(album));
}

void orvalo_tag_set_comment(Orvalo_Tag *tag, const char *comment)
{
  toTag(tag)->setComment(toString(comment));
}

void orvalo_tag_set_genre(Orvalo_Tag *tag, const char *genre)
{
  toTag(tag)->setGenre(toString(genre));
}

void orvalo_tag_set_year(Orvalo_Tag *tag, unsigned int year) { toTag(tag)->setYear(year); }

void orvalo_tag_set_track(Orvalo_Tag *tag, unsigned int track) { toTag(tag)->setTrack(track); }

void orvalo_tag_free_strings(void)
{
  // With management off nothing is freed, not even strings listed earlier; those stay listed until
  // a call with it on.
  if(!stringManagement)
    return;
  for(char *s : strings)
    std::free(s);
  strings.clear();
}

int orvalo_audioproperties_length(const Orvalo_AudioProperties *audioProperties)
{
  return toProperties(audioProperties)->length();
}

int orvalo_audioproperties_bitrate(const Orvalo_AudioProperties *audioProperties)
{
  return toProperties(audioProperties)->bitrate();
}

int orvalo_audioproperties_samplerate(const Orvalo_AudioProperties *audioProperties)
{
  return toProperties(audioProperties)->sampleRate();
}

int orvalo_audioproperties_channels(const Orvalo_AudioProperties *audioProperties)
{
  return toProperties(audioProperties)->channels();
}

void orvalo_id3v2_set_default_text_encoding(Orvalo_ID3v2_Encoding encoding)
{
  // Stays Latin1 for a value not handled below. The setting goes to the factory instance rather
  // than to one file.
  String::Type type = String::Latin1;
  switch(encoding) {
  case Orvalo_ID3v2_UTF16:
    type = String::UTF16;
    break;
  case Orvalo_ID3v2_UTF16BE:
    type = String::UTF16BE;
    break;
  case Orvalo_ID3v2_UTF8:
    type = String::UTF8;
    break;
  default:
    break;
  }
  ID3v2::FrameFactory::instance()->setDefaultTextEncoding(type);
}

int orvalo_file_picture_fields(const Orvalo_File *file)
{
  return file ? toFile(file)->pictureFields() : 0;
}

unsigned int orvalo_file_picture_count(const Orvalo_File *file)
{
  return file ? static_cast<unsigned int>(picturesOf(toFile(file)).size()) : 0;
}

// Returns 0 and leaves *picture untouched when an argument is null or the index is past the end.
// The text and data pointers refer to the cache, so the caller must not free them and has to copy
// what it wants to keep longer.
int orvalo_file_picture(const Orvalo_File *file, unsigned int index, Orvalo_Picture *picture)
{
  if(!file || !picture)
    return 0;
  const PictureCache &cache = picturesOf(toFile(file));
  if(index >= cache.size())
    return 0;
  const CachedPicture &cached = cache[index];
  const Picture &p = cached.picture;
  picture->type = p.type();
  picture->mime_type = cached.mimeType.c_str();
  picture->description = cached.description.c_str();
  picture->data = cached.data.data();
  picture->size = cached.data.size();
  picture->width = p.width();
  picture->height = p.height();
  picture->color_depth = p.colorDepth();
  picture->num_colors = p.numColors();
  return 1;
}

// Returns -1 for unusable arguments, otherwise the number of pictures the file handed back, so 0
// means that none were. A null array with count 0 is accepted and sets an empty list.
int orvalo_file_set_pictures(Orvalo_File *file, const Orvalo_Picture *pictures, unsigned int count)
{
  if(!file || (count > 0 && !pictures))
    return -1;
  PictureList list;
  for(unsigned int i = 0; i < count; ++i) {
    const Orvalo_Picture &given = pictures[i];
    Picture p(given.data && given.size ? ByteVector(given.data, given.size) : ByteVector(),
              toString(given.mime_type), static_cast<Picture::Type>(given.type),
              toString(given.description));
    p.setWidth(given.width);
    p.setHeight(given.height);
    p.setColorDepth(given.color_depth);
    p.setNumColors(given.num_colors);
    list.append(p);
  }
  // Only now, after the loop has read the input: its pointers may come from orvalo_file_picture()
  // and lead into this cache. Dropping it also makes the next request read the new pictures.
  pictureCaches.erase(toFile(file));
  return static_cast<int>(toFile(file)->setPictures(list).size());
}

int orvalo_file_remove_pictures(Orvalo_File *file)
{
  // A file that keeps no picture fields reports 0 at once, with the cache left alone.
  if(!file || toFile(file)->pictureFields() == 0)
    return 0;
  pictureCaches.erase(toFile(file));
  return toInt(toFile(file)->setPictures(PictureList()).isEmpty());
}

} // extern "C"
