/*
 * Finds a File for a path or a stream and shares it between handles through a reference-counted
 * private block. A constructor starts with an empty block and fills it from the first source that
 * yields a file: the registered resolvers, the format table by extension, then the table's content
 * probes. Helpers return null to pass the search on. The remaining members forward to the File,
 * and those that read or change its contents first go through isNull(), so a missing or invalid
 * file gives a neutral result.
 */
#include "orvalo/fileref/fileref.h"

#include "orvalo/core/file.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/refcounter.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/formattable_p.h"

#include <vector>

using namespace Orvalo;

namespace {

typedef AudioProperties::ReadStyle ReadStyle;

// Built on first use, so that resolvers registered from other static
// initialisers find it constructed.  It never owns the resolvers.
std::vector<const FileRef::FileTypeResolver *> &resolvers()
{
  static std::vector<const FileRef::FileTypeResolver *> registry;
  return registry;
}

// The text after the last "." upper-cased, or empty.
String extensionOf(const char *fileName)
{
  const String name(fileName, String::Latin1);
  // A dot in a directory name counts too: "dir.x/song" gives "X/SONG", which matches no row of the
  // table, while "a.b.Mp3" gives "MP3".
  const int dot = name.rfind(".");
  if(dot < 0)
    return String();
  return name.substr(static_cast<unsigned int>(dot) + 1).upper();
}

// The first non-null answer wins and is not checked for validity, so a resolver that returns an
// invalid file still ends the search.
File *resolveByName(const char *fileName, bool readProperties, ReadStyle style)
{
  if(!fileName || !*fileName)
    return nullptr;
  for(const FileRef::FileTypeResolver *resolver : resolvers()) {
    if(File *file = resolver->createFile(fileName, readProperties, style))
      return file;
  }
  return nullptr;
}

File *resolveByStream(IOStream *stream, bool readProperties, ReadStyle style)
{
  for(const FileRef::FileTypeResolver *resolver : resolvers()) {
    // Resolvers without stream support are skipped here; the stream constructor asks them
    // afterwards with the stream's name.
    const auto *streamResolver = dynamic_cast<const FileRef::StreamTypeResolver *>(resolver);
    if(!streamResolver)
      continue;
    if(File *file = streamResolver->createFileFromStream(stream, readProperties, style))
      return file;
  }
  return nullptr;
}

// Deleting a rejected file leaves the borrowed stream open for the next attempt.
File *keepIfValid(File *file)
{
  if(file && !file->isValid()) {
    delete file;
    return nullptr;
  }
  return file;
}

File *resolveByExtension(IOStream *stream, bool readProperties, ReadStyle style)
{
  // With false, create-only entries stay hidden: "OGA" finds no row here and goes on to the
  // content probes.
  const Formats::Format *format = Formats::byExtension(extensionOf(stream->name()), false);
  if(!format)
    return nullptr;
  return keepIfValid(format->open.stream(stream, readProperties, style));
}

File *resolveByContent(IOStream *stream, bool readProperties, ReadStyle style)
{
  // The first probe that accepts the stream decides. If that row's class then finds the file
  // invalid, the result is null and later rows are not asked.
  for(const Formats::Format &format : Formats::rows()) {
    if(format.isSupported && format.open.isSet() && format.isSupported(stream))
      return keepIfValid(format.open.stream(stream, readProperties, style));
  }
  return nullptr;
}

File *resolveStream(IOStream *stream, bool readProperties, ReadStyle style)
{
  if(File *file = resolveByExtension(stream, readProperties, style))
    return file;
  return resolveByContent(stream, readProperties, style);
}

} // namespace

// The stream is set only when the FileRef opened it itself; for a caller's stream it stays null,
// so the destructor leaves that one alone.
class FileRef::FileRefPrivate : public RefCounter
{
public:
  FileRefPrivate(File *f, IOStream *s) : file(f), stream(s) {}
  ~FileRefPrivate() override
  {
    // The file borrows the stream.
    delete file;
    delete stream;
  }

  File *file;
  IOStream *stream;
};

FileRef::FileRef() : d(new FileRefPrivate(nullptr, nullptr)) {}

FileRef::FileRef(const char *fileName, bool readAudioProperties,
                 AudioProperties::ReadStyle audioPropertiesStyle) :
  d(new FileRefPrivate(nullptr, nullptr))
{
  d->file = resolveByName(fileName, readAudioProperties, audioPropertiesStyle);
  if(d->file || !fileName)
    return;

  IOStream *stream = new FileStream(fileName);
  if(stream->isOpen())
    d->file = resolveStream(stream, readAudioProperties, audioPropertiesStyle);
  // The block takes the stream only when a file was built on it; otherwise nothing else holds it
  // and it is deleted here.
  if(d->file)
    d->stream = stream;
  else
    delete stream;
}

FileRef::FileRef(IOStream *stream, bool readAudioProperties,
                 AudioProperties::ReadStyle audioPropertiesStyle) :
  d(new FileRefPrivate(nullptr, nullptr))
{
  if(!stream)
    return;
  d->file = resolveByStream(stream, readAudioProperties, audioPropertiesStyle);
  if(!d->file)
    d->file = resolveByName(stream->name(), readAudioProperties, audioPropertiesStyle);
  if(!d->file)
    d->file = resolveStream(stream, readAudioProperties, audioPropertiesStyle);
}

FileRef::FileRef(File *file) : d(new FileRefPrivate(file, nullptr)) {}

FileRef::FileRef(const FileRef &ref) : d(ref.d) { d->ref(); }

FileRef &FileRef::operator=(const FileRef &ref)
{
  // The temporary takes its reference before the old block is released, so self-assignment cannot
  // drop the count to zero.
  FileRef(ref).swap(*this);
  return *this;
}

FileRef::~FileRef()
{
  if(d->deref())
    delete d;
}

void FileRef::swap(FileRef &ref)
{
  FileRefPrivate *tmp = d;
  d = ref.d;
  ref.d = tmp;
}

Tag *FileRef::tag() const { return isNull() ? nullptr : d->file->tag(); }

AudioProperties *FileRef::audioProperties() const
{
  return isNull() ? nullptr : d->file->audioProperties();
}

File *FileRef::file() const { return d->file; }

PropertyMap FileRef::properties() const { return isNull() ? PropertyMap() : d->file->properties(); }

PropertyMap FileRef::setProperties(const PropertyMap &properties)
{
  return isNull() ? properties : d->file->setProperties(properties);
}

void FileRef::removeUnsupportedProperties(const StringList &properties)
{
  if(!isNull())
    d->file->removeUnsupportedProperties(properties);
}

int FileRef::pictureFields() const { return isNull() ? 0 : d->file->pictureFields(); }

PictureList FileRef::pictures() const { return isNull() ? PictureList() : d->file->pictures(); }

PictureList FileRef::setPictures(const PictureList &pictures)
{
  return isNull() ? pictures : d->file->setPictures(pictures);
}

bool FileRef::save() { return !isNull() && d->file->saveWithMode(); }

void FileRef::setSaveMode(File::SaveMode mode)
{
  // Tests only for a file, not its validity, so an invalid file still keeps a mode although save()
  // refuses it.
  if(d->file)
    d->file->setSaveMode(mode);
}

File::SaveMode FileRef::saveMode() const { return d->file ? d->file->saveMode() : File::InPlace; }

bool FileRef::isNull() const { return !d->file || !d->file->isValid(); }

// Two references without a file compare equal, as both pointers are null.
bool FileRef::operator==(const FileRef &ref) const { return d->file == ref.d->file; }

bool FileRef::operator!=(const FileRef &ref) const { return !(*this == ref); }

const FileRef::FileTypeResolver *FileRef::addFileTypeResolver(const FileTypeResolver *resolver)
{
  // Inserting can invalidate the iterators of a running search, so a resolver must not register
  // another one from inside its create functions.
  if(resolver)
    resolvers().insert(resolvers().begin(), resolver);
  return resolver;
}

StringList FileRef::defaultFileExtensions() { return Formats::listedExtensions(); }

File *FileRef::create(const char *fileName, bool readAudioProperties,
                      AudioProperties::ReadStyle audioPropertiesStyle)
{
  if(File *file = resolveByName(fileName, readAudioProperties, audioPropertiesStyle))
    return file;
  if(!fileName)
    return nullptr;
  const Formats::Extension *entry = nullptr;
  const Formats::Format *format = Formats::byExtension(extensionOf(fileName), true, &entry);
  if(!format)
    return nullptr;
  // A found format always sets entry. An entry's own opener goes first: "x.oga" uses the two-class
  // opener, while "x.mp2" has none and uses the MPEG row's.
  const Formats::Opener &open = entry->open.isSet() ? entry->open : format->open;
  return open.path(fileName, readAudioProperties, audioPropertiesStyle);
}
