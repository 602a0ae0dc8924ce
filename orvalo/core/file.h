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

  virtual Tag *tag() const = 0;
  virtual AudioProperties *audioProperties() const = 0;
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

  const char *name() const;

  ByteVector readBlock(unsigned long length);
  bool writeBlock(const ByteVector &data);
  bool insert(const ByteVector &data, unsigned long start = 0, unsigned long replace = 0);
  bool removeBlock(unsigned long start = 0, unsigned long length = 0);
  bool readOnly() const;
  bool isOpen() const;
  void seek(long offset, Position p = Beginning);
  void clear();
  long tell() const;
  long length();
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

  static unsigned int bufferSize();

  static bool isReadable(const char *fileName);
  static bool isWritable(const char *fileName);

protected:
  explicit File(const char *fileName);
  explicit File(IOStream *stream);

  void setValid(bool valid);

  IOStream *stream() const;

private:
  class FilePrivate;
  FilePrivate *d;
};

} // namespace Orvalo

#endif
