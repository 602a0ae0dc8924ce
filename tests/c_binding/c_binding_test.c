/*
 * The C interface, used from C as an application would.  Run with "managed"
 * or "unmanaged": the string getters are exercised with string management on
 * or off, and the sanitizer build's leak checker sees every string that was
 * not released the way that mode requires.
 */
#define _POSIX_C_SOURCE 200809L

#include <orvalo/orvalo_c.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* Runs a series of scenarios against copies of fixtures in a private temporary directory, mostly
   by opening a file, changing it, saving and freeing it, then opening it again so that the values
   compared come from disk. main picks the string mode and creates the directory before the first
   scenario, because checkString and copyFixture depend on both. A failed check is printed and
   added to a shared counter and the run goes on; a fixture that cannot be read ends the run at
   once with status 2. String management, string encoding and the default ID3v2 encoding are set
   without naming a file, so a scenario that changes one puts it back for those that follow. */
static int failures = 0;
/* Set once by main from the argument. checkString reads it to decide who releases a string, and
   switchingManagementKeepsListedStrings uses it to restore the library's switch, so it must agree
   with the mode the library is in. */
static int managed = 1;

/* The condition is evaluated once, so a call with side effects, such as a save, can stand inside
   it. A failure does not leave the calling function: code that cannot go on without a file has to
   test the pointer again itself. */
#define CHECK(condition) check((condition), #condition, __FILE__, __LINE__)

static void check(int ok, const char *what, const char *file, int line)
{
  if(!ok) {
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    ++failures;
  }
}

/* Compares a returned string and releases it as the current mode requires. */
static void checkString(char *got, const char *expected, const char *file, int line)
{
  if(!got) {
    check(0, "string is not NULL", file, line);
    return;
  }
  /* A mismatch is counted but does not return, so the string still reaches the release below. */
  if(strcmp(got, expected) != 0) {
    fprintf(stderr, "%s:%d: got \"%s\", expected \"%s\"\n", file, line, got, expected);
    ++failures;
  }
  /* In managed mode the library keeps the string on its list until orvalo_tag_free_strings, and
     freeing it here would release it twice. In unmanaged mode this is its one release. */
  if(!managed)
    orvalo_free(got);
}

/* The getter's call appears once in the expansion, so one string is made and one is released. A
   comparison that called the getter twice would leak the second string in unmanaged mode. */
#define CHECK_STRING(got, expected) checkString((got), (expected), __FILE__, __LINE__)

/* Scratch files live in one temporary directory, removed at the end. */
static char scratchDir[512];

/* Only builds the path and creates no file. The caller owns the result, which is NULL when memory
   runs out. */
static char *scratchPath(const char *name)
{
  /* The 2 covers the slash and the terminator: "/tmp/x" (6) and "song" (4) need 6 + 4 + 2 = 12
     bytes for "/tmp/x/song". */
  size_t size = strlen(scratchDir) + strlen(name) + 2;
  char *path = malloc(size);
  if(path)
    snprintf(path, size, "%s/%s", scratchDir, name);
  return path;
}

/* Copies a fixture to the scratch directory under a new name. */
static char *copyFixture(const char *fixture, const char *name)
{
  /* The caller owns the returned path and normally hands it to removeScratch. The fixture itself
     is only opened for reading, so scenarios may save to the copy freely. */
  char source[1024];
  char buffer[4096];
  size_t n;
  FILE *in;
  FILE *out;
  char *path = scratchPath(name);
  snprintf(source, sizeof(source), "%s/%s", ORVALO_TEST_DATA_DIR, fixture);
  in = fopen(source, "rb");
  out = path ? fopen(path, "wb") : NULL;
  /* Status 2 means the test could not be set up, as opposed to status 1 for failed checks. A path
     that could not be allocated ends here too, because out is then NULL. */
  if(!in || !out) {
    fprintf(stderr, "cannot copy %s\n", fixture);
    exit(2);
  }
  /* Copies in blocks until a read gives nothing: 10000 bytes go through as 4096, 4096 and 1808,
     and the next read returns 0. */
  while((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
    fwrite(buffer, 1, n, out);
  fclose(in);
  /* Closing flushes the buffered tail, which has to be on disk before the library opens the path. */
  fclose(out);
  return path;
}

/* Deletes the file and frees its path, so the pointer is dead afterwards. Scenarios must clear
   away their files this way because main's rmdir only removes an empty directory. */
static void removeScratch(char *path)
{
  remove(path);
  free(path);
}

/* Offset of the first "TIT2" frame in the file, or -1. */
static long findTitleFrame(const char *path, unsigned char *encoding)
{
  /* Only the first 8192 bytes are searched, so the frame has to lie near the start of the file. */
  unsigned char data[8192];
  size_t size;
  size_t i;
  FILE *in = fopen(path, "rb");
  if(!in)
    return -1;
  size = fread(data, 1, sizeof(data), in);
  fclose(in);
  /* An ID3v2 frame header takes ten bytes, so the text encoding is the byte at offset 10 and a
     match needs 11 readable bytes. Adding to i rather than subtracting from size keeps the test
     right for files shorter than 11 bytes, where size - 11 would wrap around. *encoding is written
     only on a match. */
  for(i = 0; i + 11 <= size; ++i) {
    if(memcmp(data + i, "TIT2", 4) == 0) {
      *encoding = data[i + 10];
      return (long)i;
    }
  }
  return -1;
}

/* The same MP3 bytes are stored under a known extension, an unknown one and none, so a difference
   in the results can only come from the name. */
static void opensOnlyWhatItKnows(void)
{
  char *mp3 = copyFixture("mpeg/id3v23.mp3", "song.mp3");
  char *unknown = copyFixture("mpeg/id3v23.mp3", "song.xyz");
  char *bare = copyFixture("mpeg/id3v23.mp3", "song");
  char *missing = scratchPath("missing.mp3");
  Orvalo_File *file;
  int type;

  file = orvalo_file_new(mp3);
  CHECK(file != NULL);
  CHECK(orvalo_file_is_valid(file) == 1);
  orvalo_file_free(file);

  /* The extension alone decides; content is not probed. */
  CHECK(orvalo_file_new(unknown) == NULL);
  CHECK(orvalo_file_new(bare) == NULL);
  CHECK(orvalo_file_new(NULL) == NULL);

  /* A known extension with no file behind it gives an object that reports itself invalid, while an
     unknown extension gives NULL. Callers have to test for both. */
  file = orvalo_file_new(missing);
  CHECK(file != NULL);
  CHECK(orvalo_file_is_valid(file) == 0);
  orvalo_file_free(file);

  file = orvalo_file_new(scratchDir);
  CHECK(file == NULL);

  /* Naming the type bypasses the extension, so the file refused above under the same name now
     opens as valid. */
  file = orvalo_file_new_type(unknown, Orvalo_File_MPEG);
  CHECK(file != NULL);
  CHECK(orvalo_file_is_valid(file) == 1);
  orvalo_file_free(file);

  file = orvalo_file_new_type(missing, Orvalo_File_MPEG);
  CHECK(file != NULL);
  CHECK(orvalo_file_is_valid(file) == 0);
  orvalo_file_free(file);

  /* No other format takes MP3 data; types outside the enumeration give NULL. */
  for(type = Orvalo_File_OggVorbis; type <= Orvalo_File_ASF; ++type) {
    file = orvalo_file_new_type(mp3, (Orvalo_File_Type)type);
    /* A format may refuse with NULL or with an invalid object. Either can go to orvalo_file_free,
       which accepts NULL. */
    CHECK(file == NULL || orvalo_file_is_valid(file) == 0);
    orvalo_file_free(file);
  }
  CHECK(orvalo_file_new_type(mp3, (Orvalo_File_Type)10) == NULL);
  CHECK(orvalo_file_new_type(mp3, (Orvalo_File_Type)-1) == NULL);

  orvalo_file_free(NULL);

  removeScratch(mp3);
  removeScratch(unknown);
  removeScratch(bare);
  /* Nothing was created under this name, so only the string is released. */
  free(missing);
}

/* File modes do not bind the superuser: as root, run the check in a child
 * that has dropped to an unprivileged user.  Returns the check's result, or
 * -1 when privileges cannot be dropped. */
static int asUnprivileged(int (*checkPath)(const char *), const char *path)
{
  pid_t pid;
  int status = 0;
  int result;
  /* An ordinary user is already bound by file modes, so no child is needed. */
  if(geteuid() != 0)
    return checkPath(path);
  /* The child must be able to reach the file. */
  chmod(scratchDir, 0711);
  pid = fork();
  if(pid == 0) {
    /* The group goes first, because once the user ID is given up the process no longer has the
       right to change its group. Status 3 is kept apart from the check's own 0 and 1. */
    if(setgid(65534) != 0 || setuid(65534) != 0)
      _exit(3);
    /* _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
       which would otherwise be written twice. */
    _exit(checkPath(path) ? 0 : 1);
  }
  /* Zero stands unless the child is seen to exit normally, so a failed fork, a failed wait or a
     child killed by a signal counts as a failed check. */
  result = 0;
  /* Turns the exit status back into a result: status 0 becomes 1, status 1 becomes 0 and status 3
     becomes -1. */
  if(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result = WEXITSTATUS(status) == 3 ? -1 : WEXITSTATUS(status) == 0;
  /* Back to the owner-only mode that mkdtemp gave the directory. */
  chmod(scratchDir, 0700);
  if(result < 0)
    fprintf(stderr, "permission check skipped: cannot drop privileges\n");
  return result;
}

/* Holds for both ways of opening: by extension and by explicit type, an unreadable file must give
   an object that is not valid, not NULL. */
static int unreadableIsInvalid(const char *path)
{
  int ok;
  Orvalo_File *file = orvalo_file_new(path);
  ok = file != NULL && orvalo_file_is_valid(file) == 0;
  orvalo_file_free(file);
  file = orvalo_file_new_type(path, Orvalo_File_MPEG);
  /* The leading ok keeps a failure of the first attempt from being overwritten by the second. */
  ok = ok && file != NULL && orvalo_file_is_valid(file) == 0;
  orvalo_file_free(file);
  return ok;
}

/* The file must open as valid first; otherwise a failed save would prove nothing about write
   permission. The title is changed so that there is something to write. */
static int readOnlyDoesNotSave(const char *path)
{
  int ok;
  Orvalo_File *file = orvalo_file_new(path);
  ok = file != NULL && orvalo_file_is_valid(file) == 1;
  if(ok) {
    orvalo_tag_set_title(orvalo_file_tag(file), "not written");
    ok = orvalo_file_save(file) == 0;
  }
  orvalo_file_free(file);
  return ok;
}

static void permissionsAreHonoured(void)
{
  char *locked = copyFixture("mpeg/id3v23.mp3", "locked.mp3");
  char *readOnly = copyFixture("mpeg/cbr.mp3", "readonly.mp3");
  CHECK(chmod(locked, 0) == 0);
  CHECK(chmod(readOnly, 0444) == 0);
  /* Comparing with 0 lets the -1 of a skipped check pass, so an environment that cannot drop
     privileges does not fail the test. */
  CHECK(asUnprivileged(unreadableIsInvalid, locked) != 0);
  CHECK(asUnprivileged(readOnlyDoesNotSave, readOnly) != 0);
  /* Deleting needs write permission on the directory, not on the file, so the modes set above do
     not get in the way. */
  removeScratch(locked);
  removeScratch(readOnly);
}

static void readsTheBasicFields(void)
{
  char *path = copyFixture("mpeg/id3v23.mp3", "read.mp3");
  Orvalo_File *file = orvalo_file_new(path);
  const Orvalo_Tag *tag;
  const Orvalo_AudioProperties *properties;

  CHECK(file != NULL && orvalo_file_is_valid(file));
  /* The tag and the properties are reached through the file and never freed on their own. They are
     used only until orvalo_file_free. */
  tag = orvalo_file_tag(file);
  CHECK(tag != NULL);
  CHECK_STRING(orvalo_tag_title(tag), "Title 2.3");
  CHECK_STRING(orvalo_tag_artist(tag), "Artist");
  CHECK_STRING(orvalo_tag_album(tag), "Album");
  CHECK_STRING(orvalo_tag_comment(tag), "comment");
  CHECK_STRING(orvalo_tag_genre(tag), "Rock");
  CHECK(orvalo_tag_year(tag) == 2003);
  CHECK(orvalo_tag_track(tag) == 3);

  properties = orvalo_file_audioproperties(file);
  CHECK(properties != NULL);
  CHECK(orvalo_audioproperties_length(properties) == 1);
  CHECK(orvalo_audioproperties_bitrate(properties) == 64);
  CHECK(orvalo_audioproperties_samplerate(properties) == 44100);
  CHECK(orvalo_audioproperties_channels(properties) == 2);

  /* Strings outlive their file. */
  orvalo_file_free(file);
  removeScratch(path);
}

/* MP2 from ffmpeg and Layer I open by their extensions and take a tag. */
static void opensMp2AndMp1(void)
{
  static const struct
  {
    const char *fixture;
    const char *name;
    int sampleRate;
    int channels;
  } cases[] = { { "mpeg/layer2.mp2", "song.mp2", 32000, 2 },
                { "mpeg/layer1-44100.mp1", "song.mp1", 44100, 1 } };
  size_t i;
  for(i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    char *path = copyFixture(cases[i].fixture, cases[i].name);
    Orvalo_File *file = orvalo_file_new(path);
    const Orvalo_AudioProperties *properties;
    CHECK(file != NULL && orvalo_file_is_valid(file) == 1);
    /* The failure has already been counted. The rest of the case would work on NULL, so only the
       copy is cleared away and the next case runs. */
    if(!file) {
      removeScratch(path);
      continue;
    }
    properties = orvalo_file_audioproperties(file);
    CHECK(properties != NULL);
    CHECK(orvalo_audioproperties_samplerate(properties) == cases[i].sampleRate);
    CHECK(orvalo_audioproperties_channels(properties) == cases[i].channels);
    orvalo_tag_set_title(orvalo_file_tag(file), "Layered");
    CHECK(orvalo_file_save(file) == 1);
    orvalo_file_free(file);

    file = orvalo_file_new(path);
    CHECK(file != NULL && orvalo_file_is_valid(file) == 1);
    if(file)
      CHECK_STRING(orvalo_tag_title(orvalo_file_tag(file)), "Layered");
    orvalo_file_free(file);
    removeScratch(path);
  }
}

/* Three openings of one file: the first fills an empty tag, the second reads it back and changes
   parts of it, the third shows what those changes left on disk. */
static void savesTheBasicFields(void)
{
  char *path = copyFixture("mpeg/cbr.mp3", "write.mp3");
  Orvalo_File *file = orvalo_file_new(path);
  Orvalo_Tag *tag = orvalo_file_tag(file);

  /* Absent fields read as an empty string or 0, not as NULL or an error. */
  CHECK_STRING(orvalo_tag_title(tag), "");
  CHECK(orvalo_tag_year(tag) == 0);

  orvalo_tag_set_title(tag, "Caf\xC3\xA9");
  orvalo_tag_set_artist(tag, "Artist");
  orvalo_tag_set_album(tag, "Album");
  orvalo_tag_set_comment(tag, "to be cleared");
  orvalo_tag_set_genre(tag, "Jazz");
  orvalo_tag_set_year(tag, 1999);
  orvalo_tag_set_track(tag, 12);
  CHECK(orvalo_file_save(file) == 1);
  orvalo_file_free(file);

  file = orvalo_file_new(path);
  tag = orvalo_file_tag(file);
  CHECK_STRING(orvalo_tag_title(tag), "Caf\xC3\xA9");
  CHECK_STRING(orvalo_tag_artist(tag), "Artist");
  CHECK_STRING(orvalo_tag_album(tag), "Album");
  CHECK_STRING(orvalo_tag_comment(tag), "to be cleared");
  CHECK_STRING(orvalo_tag_genre(tag), "Jazz");
  CHECK(orvalo_tag_year(tag) == 1999);
  CHECK(orvalo_tag_track(tag) == 12);

  /* Latin-1 out: U+00E9 is the single byte E9; Latin-1 in likewise. */
  orvalo_set_strings_unicode(0);
  CHECK_STRING(orvalo_tag_title(tag), "Caf\xE9");
  /* The setter reads its bytes under the switch in force at the time of the call, so E7 is taken
     as one Latin-1 character. With the switch back on, the getter returns the same character as
     the two UTF-8 bytes C3 A7. */
  orvalo_tag_set_artist(tag, "Fran\xE7oise");
  /* Must be back on before the next string call: the literals from here on, and those of later
     scenarios, are UTF-8. */
  orvalo_set_strings_unicode(1);
  CHECK_STRING(orvalo_tag_artist(tag), "Fran\xC3\xA7oise");

  /* An empty string and a zero clear their fields. After reopening, the track must still be 12,
     which shows that clearing two fields leaves their neighbours alone. */
  orvalo_tag_set_comment(tag, "");
  orvalo_tag_set_year(tag, 0);
  CHECK(orvalo_file_save(file) == 1);
  orvalo_file_free(file);

  file = orvalo_file_new(path);
  tag = orvalo_file_tag(file);
  CHECK_STRING(orvalo_tag_artist(tag), "Fran\xC3\xA7oise");
  CHECK_STRING(orvalo_tag_comment(tag), "");
  CHECK(orvalo_tag_year(tag) == 0);
  CHECK(orvalo_tag_track(tag) == 12);
  orvalo_file_free(file);

  removeScratch(path);
}

/* Tells replacing from rewriting: a new file moved over the old name has another inode number,
   while writing in place keeps it. Returns 0 when the path cannot be examined. */
static ino_t inodeOf(const char *path)
{
  struct stat st;
  return stat(path, &st) == 0 ? st.st_ino : 0;
}

/* The safe way: a growing save replaces the file, one that fits stays in
 * place, and a hard-linked file is refused with a reason. */
static void savesSafelyWhenAsked(void)
{
  /* 5000 characters and the terminator, enough that the tag outgrows the room it has and the save
     cannot stay in place. */
  char comment[5001];
  char *path = copyFixture("mpeg/id3v24.mp3", "safe.mp3");
  char *other = scratchPath("safe-link.mp3");
  ino_t before = inodeOf(path);
  Orvalo_File *file = orvalo_file_new(path);
  Orvalo_Tag *tag = orvalo_file_tag(file);

  memset(comment, 'c', sizeof(comment) - 1);
  comment[sizeof(comment) - 1] = '\0';
  orvalo_file_set_save_mode(file, Orvalo_Save_Safe);
  orvalo_tag_set_comment(tag, comment);
  CHECK(orvalo_file_save(file) == 1);
  CHECK(strcmp(orvalo_file_save_error(file), "") == 0);
  CHECK(inodeOf(path) != before);
  /* The replacement is the new baseline. Comparing the next save with the old inode would tell
     nothing. */
  before = inodeOf(path);
  orvalo_tag_set_title(tag, "A title that fits into the padding");
  CHECK(orvalo_file_save(file) == 1);
  CHECK(inodeOf(path) == before);

  /* A second name for the same inode. Replacing the file under one name would leave the other
     pointing at the old content, so a safe save has to refuse here. */
  CHECK(other && link(path, other) == 0);
  orvalo_tag_set_comment(tag, "a shorter comment moves the audio");
  CHECK(orvalo_file_save(file) == 0);
  CHECK(strstr(orvalo_file_save_error(file), "hard links") != NULL);
  /* The refused save left the changed comment in the tag, so the same call can be repeated under
     the looser mode. It then writes in place, which the unchanged inode below confirms, and both
     names keep seeing one file. */
  orvalo_file_set_save_mode(file, Orvalo_Save_SafeOrInPlace);
  CHECK(orvalo_file_save(file) == 1);
  CHECK(inodeOf(path) == before);
  orvalo_file_free(file);

  removeScratch(other);
  removeScratch(path);
}

static void chosenEncodingReachesNewFrames(void)
{
  /* stored is the encoding byte expected at the start of the frame's text. The last two encodings
     lie outside the enumeration. They follow the Latin-1 row, so a stored 0 fits both a value that
     is ignored and one that falls back to Latin-1; moving these rows would change what they test. */
  struct
  {
    int encoding;
    unsigned char stored;
  } cases[] = {
    { Orvalo_ID3v2_UTF8, 3 },
    { Orvalo_ID3v2_UTF16, 1 },
    { Orvalo_ID3v2_UTF16BE, 2 },
    { Orvalo_ID3v2_Latin1, 0 },
    { 7, 0 },
    { -1, 0 },
  };
  size_t i;
  for(i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    char *path = copyFixture("mpeg/cbr.mp3", "encoding.mp3");
    Orvalo_File *file = orvalo_file_new(path);
    /* A value that no row expects. If the frame is not found it stays in place, and the comparison
       below fails too instead of passing by chance on 0. */
    unsigned char encoding = 0xFF;
    /* Has to come before the title is set, since it is meant for frames yet to be made. The
       fixture has no title, so setting one creates such a frame. */
    orvalo_id3v2_set_default_text_encoding((Orvalo_ID3v2_Encoding)cases[i].encoding);
    orvalo_tag_set_title(orvalo_file_tag(file), "Caf\xC3\xA9");
    CHECK(orvalo_file_save(file) == 1);
    orvalo_file_free(file);
    CHECK(findTitleFrame(path, &encoding) >= 0);
    if(encoding != cases[i].stored) {
      fprintf(stderr, "encoding %d stored as %d\n", cases[i].encoding, encoding);
      ++failures;
    }
    removeScratch(path);
  }
  /* The setting outlives the file objects, so it is put back for the scenarios that follow. */
  orvalo_id3v2_set_default_text_encoding(Orvalo_ID3v2_Latin1);
}

/* Strings listed while management was on stay listed when it is switched
 * off, and are freed once it is on again. */
static void switchingManagementKeepsListedStrings(void)
{
  /* Sets the switch itself instead of following the mode of the run, so it covers the same ground
     in both. The title belongs to the library's list throughout and must not go to checkString,
     which would free it in unmanaged mode. */
  char *path = copyFixture("mpeg/id3v23.mp3", "switch.mp3");
  Orvalo_File *file = orvalo_file_new(path);
  char *title;
  orvalo_set_string_management_enabled(1);
  title = orvalo_tag_title(orvalo_file_tag(file));
  orvalo_file_free(file);
  orvalo_set_string_management_enabled(0);
  /* With management off this call must leave the listed string alone. The comparison below reads
     that string, so the sanitizer build would report it if it had been freed. */
  orvalo_tag_free_strings();
  CHECK(strcmp(title, "Title 2.3") == 0);
  orvalo_set_string_management_enabled(1);
  /* The first call frees the title; the second finds an empty list and must do nothing. */
  orvalo_tag_free_strings();
  orvalo_tag_free_strings();
  /* Back to the mode of the run. Otherwise checkString would free strings the library still lists,
     or leave unlisted ones unreleased. */
  orvalo_set_string_management_enabled(managed);
  removeScratch(path);
}

/* Each Ogg codec by its extension and by its type value; Opus has none. */
static void opensTheOggFormats(void)
{
  /* A type of -1 marks a codec without a type value. The .oga extension appears once with FLAC and
     once with Vorbis, so the extension alone cannot settle the codec there. */
  static const struct
  {
    const char *fixture;
    const char *name;
    int type;
    const char *title;
  } cases[] = {
    { "ogg/vorbis.ogg", "song.ogg", Orvalo_File_OggVorbis, "Vorbis Title" },
    { "ogg/flac.oga", "song.oga", Orvalo_File_OggFlac, "FLAC Title" },
    { "ogg/vorbis.ogg", "vorbis.oga", Orvalo_File_OggVorbis, "Vorbis Title" },
    { "ogg/speex.spx", "song.spx", Orvalo_File_Speex, "Speex Title" },
    { "ogg/opus.opus", "song.opus", -1, "Opus Title" },
  };
  size_t i;
  for(i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    char *path = copyFixture(cases[i].fixture, cases[i].name);
    Orvalo_File *file = orvalo_file_new(path);
    CHECK(file != NULL && orvalo_file_is_valid(file));
    if(file) {
      CHECK_STRING(orvalo_tag_title(orvalo_file_tag(file)), cases[i].title);
      CHECK(orvalo_audioproperties_channels(orvalo_file_audioproperties(file)) == 1);
      orvalo_tag_set_title(orvalo_file_tag(file), "C title");
      CHECK(orvalo_file_save(file) == 1);
      orvalo_file_free(file);
    }
    /* Opening by type doubles as the read-back of the saved title. The Opus row skips it, so its
       save is checked by the return value alone. */
    if(cases[i].type >= 0) {
      file = orvalo_file_new_type(path, (Orvalo_File_Type)cases[i].type);
      CHECK(file != NULL && orvalo_file_is_valid(file));
      if(file)
        CHECK_STRING(orvalo_tag_title(orvalo_file_tag(file)), "C title");
      orvalo_file_free(file);
    }
    removeScratch(path);
  }
}

/* Native FLAC: the Xiph comment through the tag, STREAMINFO through the
 * properties, a save that keeps the other fields, by extension and by type. */
static void opensNativeFlac(void)
{
  char *path = copyFixture("flac/tags16.flac", "song.flac");
  Orvalo_File *file = orvalo_file_new(path);
  Orvalo_Tag *tag;
  const Orvalo_AudioProperties *properties;
  CHECK(file != NULL && orvalo_file_is_valid(file) == 1);
  if(!file) {
    removeScratch(path);
    return;
  }
  tag = orvalo_file_tag(file);
  CHECK_STRING(orvalo_tag_title(tag), "Sine Title");
  CHECK_STRING(orvalo_tag_album(tag), "Album");
  CHECK_STRING(orvalo_tag_genre(tag), "Ambient");
  CHECK(orvalo_tag_year(tag) == 2019);
  CHECK(orvalo_tag_track(tag) == 3);
  properties = orvalo_file_audioproperties(file);
  CHECK(properties != NULL);
  CHECK(orvalo_audioproperties_samplerate(properties) == 44100);
  CHECK(orvalo_audioproperties_channels(properties) == 2);
  CHECK(orvalo_audioproperties_length(properties) == 0);

  /* Only title and year change, so the album and track read after reopening show whether the save
     carried over the fields it was not asked to touch. */
  orvalo_tag_set_title(tag, "Caf\xC3\xA9 FLAC");
  orvalo_tag_set_year(tag, 2024);
  CHECK(orvalo_file_save(file) == 1);
  orvalo_file_free(file);

  file = orvalo_file_new_type(path, Orvalo_File_FLAC);
  CHECK(file != NULL && orvalo_file_is_valid(file) == 1);
  if(file) {
    tag = orvalo_file_tag(file);
    CHECK_STRING(orvalo_tag_title(tag), "Caf\xC3\xA9 FLAC");
    CHECK_STRING(orvalo_tag_album(tag), "Album");
    CHECK(orvalo_tag_year(tag) == 2024);
    CHECK(orvalo_tag_track(tag) == 3);
    CHECK(orvalo_audioproperties_samplerate(orvalo_file_audioproperties(file)) == 44100);
    orvalo_file_free(file);
  }
  removeScratch(path);
}

/* The four module kinds: title, comment (the instrument and sample names)
 * and channels read through the C binding; a new title is saved into the
 * title field and the rest is read back unchanged. */
static void opensTheModuleFormats(void)
{
  /* A NULL comment leaves the comment of that row unchecked. In the other rows the names are
     joined by newlines in the order listed. */
  static const struct
  {
    const char *fixture;
    const char *name;
    const char *title;
    const char *comment;
    int channels;
  } cases[] = {
    { "mod/mk.mod", "song.mod", "four channel song", NULL, 4 },
    { "mod/samples.s3m", "song.s3m", "Scream song", "sample one\nsample two", 4 },
    { "mod/message.it", "song.it", "Impulse song",
      "lead\nbass\nlead wave\nbass wave\nfirst line\nsecond line", 63 },
    { "mod/samples.xm", "song.xm", "Extended song",
      "piano\nempty one\ndrum\npiano C4\npiano C5\nkick", 4 },
  };
  size_t i;
  for(i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    char *path = copyFixture(cases[i].fixture, cases[i].name);
    int round;
    /* Round 0 checks the fixture's own values and saves a new title. Round 1 opens the result and
       expects that title with the same comment and channel count. */
    for(round = 0; round < 2; ++round) {
      Orvalo_File *file = orvalo_file_new(path);
      const Orvalo_AudioProperties *p;
      CHECK(file != NULL && orvalo_file_is_valid(file));
      if(!file)
        break;
      p = orvalo_file_audioproperties(file);
      CHECK(p != NULL && orvalo_audioproperties_channels(p) == cases[i].channels);
      /* Sample rate and length read as 0 for these formats, which is the expected answer and not a
         failure. */
      CHECK(p != NULL && orvalo_audioproperties_samplerate(p) == 0 &&
            orvalo_audioproperties_length(p) == 0);
      CHECK_STRING(orvalo_tag_title(orvalo_file_tag(file)),
                   round == 0 ? cases[i].title : "C title");
      if(cases[i].comment)
        CHECK_STRING(orvalo_tag_comment(orvalo_file_tag(file)), cases[i].comment);
      if(round == 0) {
        orvalo_tag_set_title(orvalo_file_tag(file), "C title");
        CHECK(orvalo_file_save(file) == 1);
      }
      orvalo_file_free(file);
    }
    removeScratch(path);
  }
}

/* MP4, ASF, WAV and AIFF files tagged by mutagen and AtomicParsley: each
 * opens by its extension (and by its type value where it has one), reads its
 * tag and audio properties, saves a changed tag and reads it back. */
static void readsAndSavesTheContainers(void)
{
  /* A type of -1 means the format has no type value, so the second opening goes by extension
     again. Rows with empty strings and zeros are untagged files, where saving has to create the
     fields. The uncompressed mono rows agree with 16 bits per sample, rounded to the nearest
     thousand: 22050 * 16 = 352800 reads as 353, and 11025 * 16 = 176400 as 176. */
  static const struct
  {
    const char *fixture;
    const char *name;
    int type;
    const char *title;
    const char *artist;
    unsigned int year;
    unsigned int track;
    int bitrate;
    int sampleRate;
    int channels;
  } cases[] = {
    { "mp4/alac-atomicparsley.m4a", "song.m4a", Orvalo_File_MP4, "AP Title", "AP Artist", 1999, 5,
      128, 8000, 1 },
    { "mp4/aac.m4a", "song.mp4", Orvalo_File_MP4, "", "", 0, 0, 19, 8000, 1 },
    { "asf/wmav2-mono-mutagen.wma", "song.wma", Orvalo_File_ASF, "Mutagen Title", "Mutagen Artist",
      1999, 7, 24, 22050, 1 },
    { "asf/wmav2-stereo.wma", "song.asf", Orvalo_File_ASF, "", "", 0, 0, 64, 22050, 2 },
    { "riff/id3.wav", "song.wav", -1, "ID3 title", "ID3 artist", 2011, 4, 176, 11025, 1 },
    { "riff/id3.aiff", "song.aiff", -1, "AIFF title", "AIFF artist", 2019, 2, 128, 8000, 1 },
    { "riff/sowt.aifc", "song.aifc", -1, "", "", 0, 0, 353, 22050, 1 },
  };
  size_t i;
  for(i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    char *path = copyFixture(cases[i].fixture, cases[i].name);
    Orvalo_File *file = orvalo_file_new(path);
    const Orvalo_AudioProperties *properties;
    Orvalo_Tag *tag;
    CHECK(file != NULL && orvalo_file_is_valid(file) == 1);
    if(!file) {
      /* The rows share the same source lines, so the fixture has to be named for the message to be
         of use. */
      fprintf(stderr, "  in %s\n", cases[i].fixture);
      removeScratch(path);
      continue;
    }
    tag = orvalo_file_tag(file);
    CHECK_STRING(orvalo_tag_title(tag), cases[i].title);
    CHECK_STRING(orvalo_tag_artist(tag), cases[i].artist);
    CHECK(orvalo_tag_year(tag) == cases[i].year);
    CHECK(orvalo_tag_track(tag) == cases[i].track);
    properties = orvalo_file_audioproperties(file);
    CHECK(orvalo_audioproperties_length(properties) == 0);
    CHECK(orvalo_audioproperties_bitrate(properties) == cases[i].bitrate);
    CHECK(orvalo_audioproperties_samplerate(properties) == cases[i].sampleRate);
    CHECK(orvalo_audioproperties_channels(properties) == cases[i].channels);

    orvalo_tag_set_title(tag, "Caf\xC3\xA9 C");
    orvalo_tag_set_artist(tag, "C Artist");
    orvalo_tag_set_album(tag, "C Album");
    orvalo_tag_set_year(tag, 2020);
    orvalo_tag_set_track(tag, 9);
    CHECK(orvalo_file_save(file) == 1);
    orvalo_file_free(file);

    file = cases[i].type >= 0 ? orvalo_file_new_type(path, (Orvalo_File_Type)cases[i].type)
                              : orvalo_file_new(path);
    CHECK(file != NULL && orvalo_file_is_valid(file) == 1);
    if(file) {
      tag = orvalo_file_tag(file);
      CHECK_STRING(orvalo_tag_title(tag), "Caf\xC3\xA9 C");
      CHECK_STRING(orvalo_tag_artist(tag), "C Artist");
      CHECK_STRING(orvalo_tag_album(tag), "C Album");
      CHECK(orvalo_tag_year(tag) == 2020);
      CHECK(orvalo_tag_track(tag) == 9);
      properties = orvalo_file_audioproperties(file);
      /* The tag has changed size by now. A bit rate that counted tag bytes as audio, or a parser
         that lost its place after the save, would show up here. */
      CHECK(orvalo_audioproperties_bitrate(properties) == cases[i].bitrate);
      CHECK(orvalo_audioproperties_samplerate(properties) == cases[i].sampleRate);
    }
    orvalo_file_free(file);
    removeScratch(path);
  }
}

/* The bytes of a fixture, in a new buffer of *size bytes. */
static char *readFixture(const char *fixture, unsigned int *size)
{
  char source[1024];
  /* Holds up to 65536 bytes, so a picture fixture has to stay within that size. The caller frees
     the buffer. */
  char *data = malloc(65536);
  FILE *in;
  snprintf(source, sizeof(source), "%s/%s", ORVALO_TEST_DATA_DIR, fixture);
  in = fopen(source, "rb");
  if(!in || !data) {
    fprintf(stderr, "cannot read %s\n", fixture);
    exit(2);
  }
  *size = (unsigned int)fread(data, 1, 65536, in);
  fclose(in);
  return data;
}

static int samePicture(const Orvalo_Picture *p, int type, const char *mime, const char *description,
                       const char *data, unsigned int size)
{
  /* The sizes are compared before the bytes, so memcmp never reads past the end of the shorter
     picture. Both strings must be non-NULL; the library gives "" for an absent one. */
  return p->type == type && strcmp(p->mime_type, mime) == 0 &&
         strcmp(p->description, description) == 0 && p->size == size &&
         memcmp(p->data, data, size) == 0;
}

/* Pictures listed, replaced and removed through the C calls, on a file
 * tagged by mutagen. */
static void picturesRoundTrip(void)
{
  char *path = copyFixture("mpeg/pictures-mutagen-v24.mp3", "pictures.mp3");
  unsigned int pngSize;
  unsigned int jpegSize;
  char *png = readFixture("pictures/cover.png", &pngSize);
  char *jpeg = readFixture("pictures/cover.jpg", &jpegSize);
  /* The library fills this in on each call. Its strings and data are only read, never freed here,
     and are compared before the next call fills it again. */
  Orvalo_Picture picture;
  Orvalo_Picture wanted[2];
  Orvalo_File *file = orvalo_file_new(path);

  CHECK(orvalo_file_picture_fields(file) ==
        (Orvalo_Picture_Field_Type | Orvalo_Picture_Field_MimeType |
         Orvalo_Picture_Field_Description | Orvalo_Picture_Field_Data));
  CHECK(orvalo_file_picture_count(file) == 2);
  CHECK(orvalo_file_picture(file, 0, &picture) == 1);
  /* The description is split into adjacent literals because a hex escape takes every hex digit
     that follows: written in one piece, the "c" of "ckseite" would become part of \xbc. */
  CHECK(samePicture(&picture, 4, "image/png",
                    "R\xc3\xbc"
                    "ckseite \xe2\x99\xaa",
                    png, pngSize));
  CHECK(orvalo_file_picture(file, 1, &picture) == 1);
  CHECK(samePicture(&picture, 3, "image/jpeg", "Front cover", jpeg, jpegSize));
  CHECK(picture.width == 0 && picture.num_colors == 0);
  /* Valid indexes run from 0 to the count less one, so with two pictures 2 is the first refused. */
  CHECK(orvalo_file_picture(file, 2, &picture) == 0);

  /* Clears the fields not set below. The second picture therefore has NULL for its MIME type and
     description, and these read back as empty strings after the save. */
  memset(wanted, 0, sizeof(wanted));
  wanted[0].type = 18;
  wanted[0].mime_type = "image/png";
  wanted[0].description = "Skizze \xe2\x9c\x8e";
  wanted[0].data = png;
  wanted[0].size = pngSize;
  /* ID3v2 keeps no image size: this one is stored without it. */
  wanted[0].width = 16;
  wanted[1].type = 3;
  wanted[1].data = jpeg;
  wanted[1].size = jpegSize;
  /* This 1 is not a success flag. It reports that something could not be kept, here the width of
     the first picture. A set that loses nothing gives 0, as two rows of containerPicturesRoundTrip
     show. */
  CHECK(orvalo_file_set_pictures(file, wanted, 2) == 1);
  CHECK(orvalo_file_picture_count(file) == 2);
  CHECK(orvalo_file_save(file) == 1);
  orvalo_file_free(file);

  file = orvalo_file_new(path);
  CHECK(orvalo_file_picture_count(file) == 2);
  CHECK(orvalo_file_picture(file, 0, &picture) == 1);
  CHECK(samePicture(&picture, 18, "image/png", "Skizze \xe2\x9c\x8e", png, pngSize));
  CHECK(picture.width == 0);
  CHECK(orvalo_file_picture(file, 1, &picture) == 1);
  CHECK(samePicture(&picture, 3, "", "", jpeg, jpegSize));
  /* The removal shows in the count at once, but reaches the file only with the save that follows. */
  CHECK(orvalo_file_remove_pictures(file) == 1);
  CHECK(orvalo_file_picture_count(file) == 0);
  CHECK(orvalo_file_save(file) == 1);
  orvalo_file_free(file);

  file = orvalo_file_new(path);
  CHECK(orvalo_file_picture_count(file) == 0);
  CHECK(orvalo_file_picture(file, 0, &picture) == 0);
  orvalo_file_free(file);

  CHECK(orvalo_file_picture_fields(NULL) == 0);
  CHECK(orvalo_file_picture_count(NULL) == 0);
  CHECK(orvalo_file_picture(NULL, 0, &picture) == 0);
  /* Needs its own value for a NULL file, since 0 from this call means that nothing was lost. The
     other picture calls answer NULL with 0. */
  CHECK(orvalo_file_set_pictures(NULL, wanted, 1) == -1);
  CHECK(orvalo_file_remove_pictures(NULL) == 0);
  /* Both buffers serve as input for the new pictures and as the reference for the comparisons
     after reopening, so they are kept until here. */
  free(png);
  free(jpeg);
  removeScratch(path);
}

/* Covers of MP4 ("covr"), ASF ("WM/Picture") and WAV (its ID3v2 chunk)
 * through the C calls: listed, replaced by a PNG, read back.  MP4 keeps
 * neither type nor description: its covers read as front covers. */
static void containerPicturesRoundTrip(void)
{
  /* The first... fields describe the fixture's own first cover and go unused when count is 0, as
     in the WAV row. The ...Back fields are what type 18 and "Skizze" read as after a save: MP4
     gives 3 and "" and has dropped at 1, while the others return both unchanged with dropped at 0. */
  static const struct
  {
    const char *fixture;
    const char *name;
    int fields;
    unsigned int count;
    int firstType;
    const char *firstDescription;
    unsigned int firstSize;
    int dropped;
    int typeBack;
    const char *descriptionBack;
  } cases[] = {
    { "mp4/aac-mutagen.m4a", "covers.m4a",
      Orvalo_Picture_Field_MimeType | Orvalo_Picture_Field_Data, 2, 3, "", 225, 1, 3, "" },
    { "asf/wmav1-stereo-bigpicture.wma", "covers.wma",
      Orvalo_Picture_Field_Type | Orvalo_Picture_Field_MimeType | Orvalo_Picture_Field_Description |
          Orvalo_Picture_Field_Data,
      2, 4, "Back", 225, 0, 18, "Skizze" },
    { "riff/id3.wav", "covers.wav",
      Orvalo_Picture_Field_Type | Orvalo_Picture_Field_MimeType | Orvalo_Picture_Field_Description |
          Orvalo_Picture_Field_Data,
      0, 0, "", 0, 0, 18, "Skizze" },
  };
  unsigned int pngSize;
  char *png = readFixture("pictures/cover.png", &pngSize);
  size_t i;
  for(i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    char *path = copyFixture(cases[i].fixture, cases[i].name);
    Orvalo_File *file = orvalo_file_new(path);
    Orvalo_Picture picture;
    Orvalo_Picture wanted;
    CHECK(orvalo_file_picture_fields(file) == cases[i].fields);
    CHECK(orvalo_file_picture_count(file) == cases[i].count);
    if(cases[i].count > 0) {
      CHECK(orvalo_file_picture(file, 0, &picture) == 1);
      CHECK(picture.type == cases[i].firstType);
      CHECK(strcmp(picture.mime_type, "image/jpeg") == 0);
      CHECK(strcmp(picture.description, cases[i].firstDescription) == 0);
      CHECK(picture.size == cases[i].firstSize);
    }
    /* An index equal to the count is one past the end. For the WAV row this asks for picture 0 of
       a file that has none. */
    CHECK(orvalo_file_picture(file, cases[i].count, &picture) == 0);

    memset(&wanted, 0, sizeof(wanted));
    wanted.type = 18;
    wanted.mime_type = "image/png";
    wanted.description = "Skizze";
    wanted.data = png;
    wanted.size = pngSize;
    CHECK(orvalo_file_set_pictures(file, &wanted, 1) == cases[i].dropped);
    CHECK(orvalo_file_save(file) == 1);
    orvalo_file_free(file);

    file = orvalo_file_new(path);
    /* One picture, not one more than before: the two covers of the MP4 and ASF files have been
       replaced, not added to. */
    CHECK(orvalo_file_picture_count(file) == 1);
    CHECK(orvalo_file_picture(file, 0, &picture) == 1);
    CHECK(samePicture(&picture, cases[i].typeBack, "image/png", cases[i].descriptionBack, png,
                      pngSize));
    CHECK(orvalo_file_remove_pictures(file) == 1);
    CHECK(orvalo_file_save(file) == 1);
    orvalo_file_free(file);

    file = orvalo_file_new(path);
    CHECK(orvalo_file_picture_count(file) == 0);
    orvalo_file_free(file);
    removeScratch(path);
  }
  free(png);
}

int main(int argc, char **argv)
{
  /* An empty TMPDIR is treated like an unset one further down, since it would otherwise put the
     directory at the file system's root. */
  const char *base = getenv("TMPDIR");
  if(argc != 2 || (strcmp(argv[1], "managed") != 0 && strcmp(argv[1], "unmanaged") != 0)) {
    fprintf(stderr, "usage: %s managed|unmanaged\n", argv[0]);
    return 2;
  }
  managed = strcmp(argv[1], "managed") == 0;
  /* mkdtemp replaces the six X characters inside this very buffer, so scratchDir holds the real
     name only after that call. The paths built by scratchPath depend on it. */
  snprintf(scratchDir, sizeof(scratchDir), "%s/orvalo-c-XXXXXX", base && *base ? base : "/tmp");
  if(!mkdtemp(scratchDir)) {
    perror("mkdtemp");
    return 2;
  }

  /* Has to come before the first getter, so that the library's bookkeeping matches what
     checkString does with the strings. */
  orvalo_set_string_management_enabled(managed);
  opensOnlyWhatItKnows();
  opensTheOggFormats();
  opensNativeFlac();
  opensTheModuleFormats();
  permissionsAreHonoured();
  readsTheBasicFields();
  opensMp2AndMp1();
  savesTheBasicFields();
  savesSafelyWhenAsked();
  chosenEncodingReachesNewFrames();
  switchingManagementKeepsListedStrings();
  picturesRoundTrip();
  readsAndSavesTheContainers();
  containerPicturesRoundTrip();

  /* Managed strings are released here, all at once; a second call has
   * nothing left to free.  Unmanaged ones were freed one by one, and this
   * call must not touch them. */
  orvalo_tag_free_strings();
  orvalo_tag_free_strings();

  rmdir(scratchDir);
  if(failures)
    fprintf(stderr, "%d checks failed\n", failures);
  /* The count itself would not do as a status: only its low eight bits reach the parent, so 256
     failures would look like success. */
  return failures ? 1 : 0;
}
