#ifndef ORVALO_FILE_H
#define ORVALO_FILE_H

#include <cstddef>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/export.h"
#include "orvalo/core/picture.h"

namespace Orvalo {

class AudioProperties;
class IOStream;
class PropertyMap;
class StringList;
class Tag;

//! The base of every format's file class.
/*!
 * A File reads and rewrites one stream.  Built from a path it opens and owns
 * a FileStream (read-write when possible, else read-only); built from an
 * IOStream it borrows the stream, which must outlive the file.
 *
 * The stream operations are forwarded unchanged; the writing ones report
 * whether every byte reached the stream.  find() and rfind() search the
 * stream in blocks of bufferSize() bytes and leave its position where they
 * found it.
 *
 * A format's save changes the file only through the writing operations
 * here (writeBlock(), insert(), removeBlock(), truncate(), or the same ones of
 * stream()), and may read back what it wrote through readBlock(), find()
 * and length().  It never opens the file by name, never keeps a descriptor
 * or a stream of its own, and keeps no offsets across saves other than its
 * own record of where its tags lie.  That is what lets every format save
 * either way below without a line of its own.
 *
 * Two ways to save, chosen with setSaveMode() and run by saveWithMode()
 * (which FileRef::save() and the C binding call):
 * - InPlace, the default, is the format's save as it stands: the writes go
 *   into the file where it lies, and a tag that grows or shrinks moves the
 *   rest of the file.  A save stopped half-way (a killed process, a full
 *   disk, a lost power supply) can leave a file that is neither the old one
 *   nor the new one.
 * - Safe records the save's writes in memory, against the unchanged file.
 *   When they only overwrote bytes and kept the file's size (a tag that fits
 *   into its padding, an ID3v1 block rewritten), those bytes are written in
 *   place, nothing else.  Any other save writes the whole new file beside the
 *   old one in its directory (a hidden ".<name>.orvalo-save"), flushes and
 *   syncs it, gives it the old file's permissions, owner and group, renames
 *   it over the old file and syncs the directory: at every moment the path
 *   names the old file or the new one, whole, and programs that have the old
 *   file open go on reading it.  This object goes on with the new file.  A
 *   symbolic link stays a link: the file it leads to is replaced.
 *
 * A safe save refuses, leaving the file as it was and saying why in
 * saveError(), when the file changed on disk (size or modification time)
 * since this object opened or last saved it, when the copy does not fit on
 * the disk or any write fails, and when another safe save of the same file
 * is under way.  Where a new file could not keep what the old one has (other
 * hard links to it, a directory that is not writable, an owner or group this
 * process cannot give, a stream not opened from a path) Safe refuses and
 * SafeOrInPlace saves in place.  A save killed part-way leaves the hidden
 * file behind; the next safe save of that file reuses or removes it, and
 * deleting it by hand is always safe.  After a safe save that failed once
 * the format had made its edits, the file is unchanged but the object's
 * record of its tags follows the edits, so the object turns invalid: open
 * the file again to retry.
 */
class ORVALO_EXPORT File
{
public:
  //! Where seek() counts from.
  enum Position {
    Beginning = 0,
    Current = 1,
    End = 2
  };

  //! Whether a save that writes one kind of tag removes the other kinds.
  enum StripTags {
    StripNone = 0,
    StripOthers = 1
  };

  //! Whether a save first copies the basic fields between the kinds of tag.
  enum DuplicateTags {
    Duplicate = 0,
    DoNotDuplicate = 1
  };

  //! How saveWithMode() writes a file; see the class description.
  enum SaveMode {
    InPlace = 0,
    Safe = 1,
    SafeOrInPlace = 2
  };

  virtual ~File();

  File(const File &) = delete;
  File &operator=(const File &) = delete;

  //! The file's tag; for formats with several kinds, a union of them.  Null when the file has none
  //! to offer.  Owned by the file.
  virtual Tag *tag() const = 0;
  //! The audio properties, or null when they were not read or the audio could not be understood.
  //! Owned by the file.
  virtual AudioProperties *audioProperties() const = 0;
  //! Writes the tags back; false when the file is read-only or not valid, or a write failed.  The
  //! format's file class says what it writes where.
  virtual bool save() = 0;

  //! The tag's fields as a property map; formats with several tags override.
  virtual PropertyMap properties() const;
  //! Stores \a properties and returns what could not be stored.
  virtual PropertyMap setProperties(const PropertyMap &properties);
  //! Removes the items named by unsupportedData() entries.
  virtual void removeUnsupportedProperties(const StringList &properties);

  //! Chooses how saveWithMode() writes; InPlace by default.  In the safe
  //! modes, writes made outside saveWithMode() (a plain save()) are refused.
  void setSaveMode(SaveMode mode);
  //! The mode saveWithMode() writes in.
  SaveMode saveMode() const;

  //! Runs save() in the way saveMode() names.
  bool saveWithMode();

  //! Runs \a save (a format's own save with arguments, a strip) in the way
  //! saveMode() names; it returns what the save returned, or false when the
  //! safe way refused or failed.
  template <typename Save>
  bool saveWithMode(Save save)
  {
    if(!beginSave())
      return false;
    return endSave(save());
  }

  //! Why the last saveWithMode() was refused or failed, or an empty text.
  const char *saveError() const;

  //! The fields of a picture this format keeps, as a set of Picture::Field
  //! bits; 0 when it holds no pictures at all (the default).
  /*!
   * A format that holds pictures overrides this and the two below:
   * pictures() converts what its tags hold into Picture values on request
   * (the tags keep their own objects; the image bytes are shared, not
   * copied), and setPictures() replaces them through the format's own tag
   * classes and returns what did not fit, usually with Picture::without() of
   * the kept fields.  Nothing is written until save().
   */
  virtual int pictureFields() const;
  //! Every picture the file holds, in file order; empty by default.
  virtual PictureList pictures() const;
  //! Replaces all pictures by \a pictures (an empty list removes them all)
  //! and returns what was not stored; nothing of it by default, which
  //! returns the list unchanged.
  /*!
   * A picture stored whole is not in the result.  One that was stored
   * without some of its fields comes back with just those fields set (see
   * Picture::without()); one that could not be stored at all comes back
   * whole.  Pictures without data are not stored.  The file is changed in
   * memory; save() writes it.
   */
  virtual PictureList setPictures(const PictureList &pictures);

  //! The stream's name (the path for a file opened by name); empty without a stream.
  const char *name() const;

  //! Up to \a length bytes from the current position; fewer at the end, none without a stream.
  ByteVector readBlock(unsigned long length);
  //! Writes \a data at the current position; false unless every byte reached the stream.
  bool writeBlock(const ByteVector &data);
  //! Puts \a data in place of the \a replace bytes at \a start, moving the rest of the file; false
  //! when it did not complete.
  bool insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0);
  //! Removes \a length bytes at \a start, moving the rest back; false when it did not complete.
  bool removeBlock(unsigned long start = 0, unsigned long length = 0);
  //! True when the file cannot be written (also without a stream).
  bool readOnly() const;
  //! True when the stream is open.
  bool isOpen() const;
  //! Moves to \a offset counted from \a p; a position before the start is ignored.
  void seek(long offset, Position p = Beginning);
  //! Resets the stream's end-of-file and error state.
  void clear();
  //! The current position; 0 without a stream.
  long tell() const;
  //! The stream's length in bytes; 0 without a stream.
  long length();
  //! Cuts the file to \a length bytes; false when that failed or the file is read-only.
  bool truncate(long length);

  //! Offset of the first \a pattern at or after \a fromOffset, or -1.
  /*!
   * A non-empty \a before stops the search: meeting it first gives -1.
   * Within one block a whole match of \a pattern wins over \a before.
   * Patterns longer than bufferSize() are never found.
   */
  long find(const ByteVector &pattern, long fromOffset = 0,
            const ByteVector &before = ByteVector());

  //! Offset of the last \a pattern starting at or before \a fromOffset
  //! (0 meaning the end of the file), or -1; \a before as for find().
  /*!
   * The blocks are searched from the end without overlap, so a pattern is
   * found only where it lies wholly inside one block.
   */
  long rfind(const ByteVector &pattern, long fromOffset = 0,
             const ByteVector &before = ByteVector());

  //! The stream is open and the format accepted the file.
  bool isValid() const;

  //! The size of the blocks find() and rfind() read.
  static unsigned int bufferSize();

  //! True when the process may read the file at \a fileName.
  static bool isReadable(const char *fileName);
  //! True when the process may write the file at \a fileName.
  static bool isWritable(const char *fileName);

  //! Files come from the per-thread block pool: a scan opens and closes them
  //! by the thousand.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new.
  static void operator delete(void *block, std::size_t size) noexcept;

protected:
  //! Opens \a fileName read-write, or read-only when it cannot be written; the file owns the
  //! stream.
  explicit File(const char *fileName);
  //! Works on \a stream, which is not owned and must outlive the file.
  explicit File(IOStream *stream);

  //! Marks whether the format accepted the file; isValid() reports it.
  void setValid(bool valid);

  //! The stream the file works on.
  IOStream *stream() const;

private:
  bool beginSave();
  bool endSave(bool saved);
  bool writesAllowed();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Orvalo

#endif
