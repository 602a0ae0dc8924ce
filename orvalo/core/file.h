#ifndef ORVALO_FILE_H
#define ORVALO_FILE_H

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
  class FilePrivate;
  FilePrivate *d;
};

} // namespace Orvalo

#endif
