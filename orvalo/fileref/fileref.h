#ifndef ORVALO_FILEREF_H
#define ORVALO_FILEREF_H

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/export.h"
#include "orvalo/core/file.h"
#include "orvalo/core/picture.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/stringlist.h"

namespace Orvalo {

class File;
class IOStream;
class Tag;

//! Opens a file of any supported format and offers its generic tag and
//! audio properties.
/*!
 * The format is chosen in this order: the registered resolvers (the last
 * registered is asked first), then the extension of the file name, then the
 * content, probed format by format.  A class chosen by the extension that
 * does not accept the file passes it on to the content probes.  Tracker
 * modules are recognised by their extension only.
 *
 * A FileRef is a shared handle: copies refer to one file, which is deleted
 * with the last copy, followed by the stream the FileRef opened itself.  A
 * FileRef built on a caller's stream borrows it; the stream must outlive
 * every copy.
 */
class ORVALO_EXPORT FileRef
{
public:
  //! Chooses and opens a file class for a path, or returns null to pass.
  /*!
   * Resolvers are registered with addFileTypeResolver() and never deleted
   * by the library; they must stay alive while files may be opened.
   */
  class ORVALO_EXPORT FileTypeResolver
  {
  public:
    //! A new file for \a fileName, owned by the caller, or null to leave the file to the next
    //! resolver and then to the built-in formats.
    virtual File *createFile(
        const char *fileName, bool readAudioProperties = true,
        AudioProperties::ReadStyle audioPropertiesStyle = AudioProperties::Average) const = 0;

  protected:
    // Resolvers are never deleted through this interface.
    ~FileTypeResolver() = default;
  };

  //! A resolver that can also open a caller's stream.
  class ORVALO_EXPORT StreamTypeResolver : public FileTypeResolver
  {
  public:
    //! A new file over the borrowed \a stream, owned by the caller, or null to leave it to the next
    //! resolver and then to the built-in formats.
    virtual File *createFileFromStream(
        IOStream *stream, bool readAudioProperties = true,
        AudioProperties::ReadStyle audioPropertiesStyle = AudioProperties::Average) const = 0;

  protected:
    ~StreamTypeResolver() = default;
  };

  //! A null reference.
  FileRef();
  //! Opens \a fileName through the resolvers, its extension or its content.
  explicit FileRef(const char *fileName, bool readAudioProperties = true,
                   AudioProperties::ReadStyle audioPropertiesStyle = AudioProperties::Average);
  //! Opens the borrowed \a stream; name-based resolvers and the extension see
  //! stream->name().
  explicit FileRef(IOStream *stream, bool readAudioProperties = true,
                   AudioProperties::ReadStyle audioPropertiesStyle = AudioProperties::Average);
  //! Takes ownership of \a file.
  explicit FileRef(File *file);
  //! A reference to the same file as \a ref; the file lives as long as any reference to it.
  FileRef(const FileRef &ref);
  //! Refers to the file of \a ref from now on.
  FileRef &operator=(const FileRef &ref);
  virtual ~FileRef();

  //! Exchanges the files of the two references.
  void swap(FileRef &ref);

  //! Null when there is no file or it is not valid.
  Tag *tag() const;
  //! Null when there is no file, it is not valid, or was opened without them.
  AudioProperties *audioProperties() const;
  //! The file, valid or not, or null.
  File *file() const;

  //! The file's own property map; empty for a null reference.
  PropertyMap properties() const;
  //! Stores \a properties in the file and returns what was not stored (all
  //! of it for a null reference).
  PropertyMap setProperties(const PropertyMap &properties);
  //! Removes the file's items named by \a properties (see File::removeUnsupportedProperties());
  //! nothing for a null reference.
  void removeUnsupportedProperties(const StringList &properties);

  //! The file's picture fields (see File::pictureFields()); 0 for a null
  //! reference or a format without pictures.
  int pictureFields() const;
  //! The file's pictures; empty for a null reference.
  PictureList pictures() const;
  //! Replaces the file's pictures and returns what was not stored (all of it
  //! for a null reference); see File::setPictures().
  PictureList setPictures(const PictureList &pictures);

  //! False for a null reference, otherwise the file's save() run in the
  //! way saveMode() names (File::saveWithMode()).
  bool save();

  //! How save() writes the file (File::setSaveMode()); the file is shared
  //! by every copy of the reference, and so is its mode.  Nothing for a
  //! reference without a file.
  void setSaveMode(File::SaveMode mode);
  //! File::InPlace for a reference without a file.
  File::SaveMode saveMode() const;

  //! True when there is no file or it is not valid.
  bool isNull() const;

  //! Whether both refer to the same File object.
  bool operator==(const FileRef &ref) const;
  //! Whether they refer to different File objects.
  bool operator!=(const FileRef &ref) const;

  //! Puts \a resolver in front of those registered before; returns it.
  /*!
   * The registry is not synchronised: register resolvers before files are
   * opened.  There is no way to unregister.
   */
  static const FileTypeResolver *addFileTypeResolver(const FileTypeResolver *resolver);

  //! The lower-case extensions the library knows.
  static StringList defaultFileExtensions();

  //! A new file for \a fileName, owned by the caller, chosen by the
  //! resolvers or else by the extension alone; null when neither knows it.
  /*!
   * No content is probed, and the file is returned even when it is not valid
   * (a missing path with a known extension gives an invalid file).
   */
  static File *create(const char *fileName, bool readAudioProperties = true,
                      AudioProperties::ReadStyle audioPropertiesStyle = AudioProperties::Average);

private:
  class FileRefPrivate;
  FileRefPrivate *d;
};

} // namespace Orvalo

#endif
