/*
 * The C interface of Orvalo: open a file by path, read and write the basic
 * tag fields, read the basic audio properties, save.
 *
 * Text crosses the interface as zero-terminated 8-bit strings, UTF-8 by
 * default or Latin-1 after orvalo_set_strings_unicode(0).  The tag getters
 * return new heap strings.  While string management is enabled (the default)
 * the library keeps a list of them and orvalo_tag_free_strings() frees them
 * all; strings obtained while it is disabled belong to the caller, who frees
 * each with orvalo_free().
 *
 * The switches and the string list are process-wide and unsynchronised.
 */
#ifndef ORVALO_ORVALO_C_H
#define ORVALO_ORVALO_C_H

#if defined(_WIN32) || defined(__CYGWIN__)
#ifdef ORVALO_C_BUILDING_LIBRARY
#define ORVALO_C_EXPORT __declspec(dllexport)
#else
#define ORVALO_C_EXPORT __declspec(dllimport)
#endif
#else
#define ORVALO_C_EXPORT __attribute__((visibility("default")))
#endif

/* C callers may pass any int where an enumeration is expected; in C++ the
 * enumerations take int as their type, so every such value is one of them. */
#ifdef __cplusplus
#define ORVALO_C_ENUM_TYPE : int
#else
#define ORVALO_C_ENUM_TYPE
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles.  Tag and audio-properties handles belong to their file and
 * become invalid when it is freed. */
typedef struct Orvalo_File
{
  int dummy;
} Orvalo_File;
typedef struct Orvalo_Tag
{
  int dummy;
} Orvalo_Tag;
typedef struct Orvalo_AudioProperties
{
  int dummy;
} Orvalo_AudioProperties;

typedef enum ORVALO_C_ENUM_TYPE {
  Orvalo_File_MPEG = 0,
  Orvalo_File_OggVorbis = 1,
  Orvalo_File_FLAC = 2,
  Orvalo_File_MPC = 3,
  Orvalo_File_OggFlac = 4,
  Orvalo_File_WavPack = 5,
  Orvalo_File_Speex = 6,
  Orvalo_File_TrueAudio = 7,
  Orvalo_File_MP4 = 8,
  Orvalo_File_ASF = 9
} Orvalo_File_Type;

/* The ID3v2 text-encoding byte. */
typedef enum ORVALO_C_ENUM_TYPE {
  Orvalo_ID3v2_Latin1 = 0,
  Orvalo_ID3v2_UTF16 = 1,
  Orvalo_ID3v2_UTF16BE = 2,
  Orvalo_ID3v2_UTF8 = 3
} Orvalo_ID3v2_Encoding;

/* Global settings.  Booleans are ints: 0 is false. */

/* Non-zero (the default): text in and out is UTF-8; zero: Latin-1, where
 * characters above U+00FF keep only their low 8 bits. */
ORVALO_C_EXPORT void orvalo_set_strings_unicode(int unicode);
/* Non-zero (the default): strings returned from now on are listed for
 * orvalo_tag_free_strings().  Strings already returned are not affected. */
ORVALO_C_EXPORT void orvalo_set_string_management_enabled(int management);
/* Frees a string returned while string management was disabled. */
ORVALO_C_EXPORT void orvalo_free(void *pointer);

/* Files */

/* Opens filename with the class its extension names (or a registered
 * resolver).  NULL when the extension is unknown; otherwise a file, which may
 * be invalid (missing, unreadable, not of that format): test it with
 * orvalo_file_is_valid().  Free it with orvalo_file_free(). */
ORVALO_C_EXPORT Orvalo_File *orvalo_file_new(const char *filename);
/* Opens filename as the given format.  NULL for an unknown type or one this
 * build does not include. */
ORVALO_C_EXPORT Orvalo_File *orvalo_file_new_type(const char *filename, Orvalo_File_Type type);
/* Closes and deletes the file; NULL is ignored.  Strings already returned
 * stay valid. */
ORVALO_C_EXPORT void orvalo_file_free(Orvalo_File *file);
ORVALO_C_EXPORT int orvalo_file_is_valid(const Orvalo_File *file);
ORVALO_C_EXPORT Orvalo_Tag *orvalo_file_tag(const Orvalo_File *file);
/* NULL when the file has no audio properties. */
ORVALO_C_EXPORT const Orvalo_AudioProperties *orvalo_file_audioproperties(const Orvalo_File *file);
/* Non-zero when every byte was written, in the way the save mode names. */
ORVALO_C_EXPORT int orvalo_file_save(Orvalo_File *file);

/* How orvalo_file_save() writes a file.  IN_PLACE (the default) writes into
 * the file where it lies: a save stopped half-way can leave it damaged.  SAFE
 * writes in place only when the edit keeps the file's size and touches only
 * the tag's bytes; otherwise it writes the new file beside the old one and
 * renames it over, so the path always names the old file or the new one.
 * SAFE refuses (and orvalo_file_save_error() says why) where the new file
 * could not keep the old one's hard links, owner or group, or its directory
 * is not writable; SAFE_OR_IN_PLACE saves in place in those cases. */
typedef enum ORVALO_C_ENUM_TYPE {
  Orvalo_Save_InPlace = 0,
  Orvalo_Save_Safe = 1,
  Orvalo_Save_SafeOrInPlace = 2
} Orvalo_Save_Mode;

ORVALO_C_EXPORT void orvalo_file_set_save_mode(Orvalo_File *file, Orvalo_Save_Mode mode);
/* Why the last orvalo_file_save() was refused or failed, or an empty string.
 * The text belongs to the file and lasts until its next save or its end. */
ORVALO_C_EXPORT const char *orvalo_file_save_error(const Orvalo_File *file);

/* Tag fields.  The string getters never return NULL: an absent field is an
 * empty string.  Setting an empty string, or 0, clears the field. */

ORVALO_C_EXPORT char *orvalo_tag_title(const Orvalo_Tag *tag);
ORVALO_C_EXPORT char *orvalo_tag_artist(const Orvalo_Tag *tag);
ORVALO_C_EXPORT char *orvalo_tag_album(const Orvalo_Tag *tag);
ORVALO_C_EXPORT char *orvalo_tag_comment(const Orvalo_Tag *tag);
ORVALO_C_EXPORT char *orvalo_tag_genre(const Orvalo_Tag *tag);
ORVALO_C_EXPORT unsigned int orvalo_tag_year(const Orvalo_Tag *tag);
ORVALO_C_EXPORT unsigned int orvalo_tag_track(const Orvalo_Tag *tag);

ORVALO_C_EXPORT void orvalo_tag_set_title(Orvalo_Tag *tag, const char *title);
ORVALO_C_EXPORT void orvalo_tag_set_artist(Orvalo_Tag *tag, const char *artist);
ORVALO_C_EXPORT void orvalo_tag_set_album(Orvalo_Tag *tag, const char *album);
ORVALO_C_EXPORT void orvalo_tag_set_comment(Orvalo_Tag *tag, const char *comment);
ORVALO_C_EXPORT void orvalo_tag_set_genre(Orvalo_Tag *tag, const char *genre);
ORVALO_C_EXPORT void orvalo_tag_set_year(Orvalo_Tag *tag, unsigned int year);
ORVALO_C_EXPORT void orvalo_tag_set_track(Orvalo_Tag *tag, unsigned int track);

/* Frees every string listed while string management was enabled.  Does
 * nothing while it is disabled. */
ORVALO_C_EXPORT void orvalo_tag_free_strings(void);

/* Audio properties */

/* Seconds. */
ORVALO_C_EXPORT int orvalo_audioproperties_length(const Orvalo_AudioProperties *audioProperties);
/* Kilobits per second. */
ORVALO_C_EXPORT int orvalo_audioproperties_bitrate(const Orvalo_AudioProperties *audioProperties);
/* Hertz. */
ORVALO_C_EXPORT int
orvalo_audioproperties_samplerate(const Orvalo_AudioProperties *audioProperties);
ORVALO_C_EXPORT int orvalo_audioproperties_channels(const Orvalo_AudioProperties *audioProperties);

/* ID3v2 */

/* The encoding of ID3v2 text frames created from now on by any file in the
 * process.  Values other than those of Orvalo_ID3v2_Encoding mean Latin-1. */
ORVALO_C_EXPORT void orvalo_id3v2_set_default_text_encoding(Orvalo_ID3v2_Encoding encoding);

/* Pictures
 *
 * The embedded pictures (cover art and the like) of any format that carries
 * them.  A picture's type is one of the picture type codes of ID3v2 and
 * FLAC: 0 other, 1 file icon, 2 other file icon, 3 front cover, 4 back
 * cover, 5 leaflet page, 6 media, 7 lead artist, 8 artist, 9 conductor,
 * 10 band, 11 composer, 12 lyricist, 13 recording location, 14 during
 * recording, 15 during performance, 16 screen capture, 17 coloured fish,
 * 18 illustration, 19 band logo, 20 publisher logo. */

typedef struct Orvalo_Picture
{
  int type;
  /* Text as chosen with orvalo_set_strings_unicode(); NULL means empty when
   * setting. */
  const char *mime_type;
  const char *description;
  /* The image bytes. */
  const char *data;
  unsigned int size;
  /* Pixels, bits per pixel and the colours of an indexed image; 0 when
   * unknown.  Only some formats keep them: set them to 0 when unknown. */
  int width;
  int height;
  int color_depth;
  int num_colors;
} Orvalo_Picture;

/* The fields of a picture, as bits of the set that
 * orvalo_file_picture_fields() returns. */
typedef enum ORVALO_C_ENUM_TYPE {
  Orvalo_Picture_Field_Type = 0x01,
  Orvalo_Picture_Field_MimeType = 0x02,
  Orvalo_Picture_Field_Description = 0x04,
  Orvalo_Picture_Field_Data = 0x08,
  Orvalo_Picture_Field_Width = 0x10,
  Orvalo_Picture_Field_Height = 0x20,
  Orvalo_Picture_Field_ColorDepth = 0x40,
  Orvalo_Picture_Field_NumColors = 0x80
} Orvalo_Picture_Field;

/* The picture fields that the file's format keeps, as Orvalo_Picture_Field
 * bits; 0 when it holds no pictures at all, or file is NULL. */
ORVALO_C_EXPORT int orvalo_file_picture_fields(const Orvalo_File *file);
/* The number of pictures in the file; 0 for NULL. */
ORVALO_C_EXPORT unsigned int orvalo_file_picture_count(const Orvalo_File *file);
/* Fills picture with the picture at index (0 is the first) and returns
 * non-zero; returns 0 when there is none.  Its strings and bytes belong to
 * the file and stay valid until the file is freed or its pictures are set
 * or removed. */
ORVALO_C_EXPORT int orvalo_file_picture(const Orvalo_File *file, unsigned int index,
                                        Orvalo_Picture *picture);
/* Replaces every picture of the file by the count pictures given (the file
 * copies them; pictures may be NULL when count is 0) and returns how many
 * were not stored as given: 0 when all were, else the format dropped some
 * pictures or some of their fields.  -1 for a NULL file.  Pictures without
 * bytes are not stored.  orvalo_file_save() writes the change. */
ORVALO_C_EXPORT int orvalo_file_set_pictures(Orvalo_File *file, const Orvalo_Picture *pictures,
                                             unsigned int count);
/* Removes every picture; non-zero on success (0 for NULL, or a format that
 * holds no pictures).  orvalo_file_save() writes the change. */
ORVALO_C_EXPORT int orvalo_file_remove_pictures(Orvalo_File *file);

#ifdef __cplusplus
}
#endif

#endif
