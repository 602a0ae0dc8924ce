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

#ifdef __cplusplus
}
#endif

#endif
