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

using namespace Orvalo;

namespace {

bool unicodeStrings = true;
bool stringManagement = true;
// Not auto-deleting: at unload only the links go; the strings are freed by
// orvalo_tag_free_strings() alone.
List<char *> strings;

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
  if(copy && stringManagement)
    strings.append(copy);
  return copy;
}

int toInt(bool value) { return value ? 1 : 0; }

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

void orvalo_file_free(Orvalo_File *file) { delete toFile(file); }

int orvalo_file_is_valid(const Orvalo_File *file) { return toInt(toFile(file)->isValid()); }

Orvalo_Tag *orvalo_file_tag(const Orvalo_File *file)
{
  return reinterpret_cast<Orvalo_Tag *>(toFile(file)->tag());
}

const Orvalo_AudioProperties *orvalo_file_audioproperties(const Orvalo_File *file)
{
  return reinterpret_cast<const Orvalo_AudioProperties *>(toFile(file)->audioProperties());
}

int orvalo_file_save(Orvalo_File *file) { return toInt(toFile(file)->save()); }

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

} // extern "C"
