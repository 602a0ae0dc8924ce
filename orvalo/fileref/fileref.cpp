#include "orvalo/fileref/fileref.h"

#include "orvalo/core/file.h"
#include "orvalo/core/filestream.h"
#include "orvalo/core/refcounter.h"
#include "orvalo/core/string.h"
#include "orvalo/core/tag.h"
#include "orvalo/id3v2/id3v2framefactory.h"
#include "orvalo/mpeg/mpegfile.h"

#include <initializer_list>
#include <vector>

using namespace Orvalo;

namespace {

typedef AudioProperties::ReadStyle ReadStyle;

// Builds one format class on a path (the class opens its own stream) or on a
// borrowed stream.  MPEG and FLAC files also take the shared ID3v2 frame
// factory, through a specialisation.
template <class F>
struct Open
{
  static File *path(const char *fileName, bool readProperties, ReadStyle style)
  {
    return new F(fileName, readProperties, style);
  }
  static File *stream(IOStream *stream, bool readProperties, ReadStyle style)
  {
    return new F(stream, readProperties, style);
  }
};

template <>
struct Open<MPEG::File>
{
  static File *path(const char *fileName, bool readProperties, ReadStyle style)
  {
    return new MPEG::File(fileName, ID3v2::FrameFactory::instance(), readProperties, style);
  }
  static File *stream(IOStream *stream, bool readProperties, ReadStyle style)
  {
    return new MPEG::File(stream, ID3v2::FrameFactory::instance(), readProperties, style);
  }
};

// Tries First; when it does not accept the file, Second.
template <class First, class Second>
struct OpenEither
{
  static File *path(const char *fileName, bool readProperties, ReadStyle style)
  {
    File *file = Open<First>::path(fileName, readProperties, style);
    if(file->isValid())
      return file;
    delete file;
    return Open<Second>::path(fileName, readProperties, style);
  }
  static File *stream(IOStream *stream, bool readProperties, ReadStyle style)
  {
    File *file = Open<First>::stream(stream, readProperties, style);
    if(file->isValid())
      return file;
    delete file;
    return Open<Second>::stream(stream, readProperties, style);
  }
};

struct Opener
{
  File *(*path)(const char *, bool, ReadStyle);
  File *(*stream)(IOStream *, bool, ReadStyle);
};

template <class F>
constexpr Opener opener()
{
  return { &Open<F>::path, &Open<F>::stream };
}

template <class First, class Second>
constexpr Opener openerEither()
{
  return { &OpenEither<First, Second>::path, &OpenEither<First, Second>::stream };
}

// The format tables.  Each format adds one row to each table that applies to
// it; the order of the content table is the order of the probes.

enum Use {
  Everywhere,
  // Extensions shared by two formats: create() tries both (openerEither), the
  // FileRef constructors leave them to the content probes.
  CreateOnly
};

struct ExtensionRow
{
  const char *extension;
  Opener open;
  Use use;
};

constexpr std::initializer_list<ExtensionRow> extensionTable = {
  { "MP3", opener<MPEG::File>(), Everywhere },
};

struct ContentRow
{
  bool (*isSupported)(IOStream *);
  Opener open;
};

constexpr std::initializer_list<ContentRow> contentTable = {
  { &MPEG::File::isSupported, opener<MPEG::File>() },
};

// Lower case, in the order callers have always been given them.
const char *const knownExtensions[] = {
  "ogg", "flac", "oga", "opus",   "mp3", "mpc", "wv",  "spx", "tta",  "m4a", "m4r",
  "m4b", "m4p",  "3g2", "mp4",    "m4v", "wma", "asf", "aif", "aiff", "afc", "aifc",
  "wav", "ape",  "mod", "module", "nst", "wow", "s3m", "it",  "xm",
};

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
  const int dot = name.rfind(".");
  if(dot < 0)
    return String();
  return name.substr(static_cast<unsigned int>(dot) + 1).upper();
}

const ExtensionRow *findExtension(const char *fileName, bool forCreate)
{
  const String extension = extensionOf(fileName);
  if(extension.isEmpty())
    return nullptr;
  for(const ExtensionRow &row : extensionTable) {
    if((row.use == Everywhere || forCreate) && extension == row.extension)
      return &row;
  }
  return nullptr;
}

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
    const auto *streamResolver = dynamic_cast<const FileRef::StreamTypeResolver *>(resolver);
    if(!streamResolver)
      continue;
    if(File *file = streamResolver->createFileFromStream(stream, readProperties, style))
      return file;
  }
  return nullptr;
}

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
  const ExtensionRow *row = findExtension(stream->name(), false);
  if(!row)
    return nullptr;
  return keepIfValid(row->open.stream(stream, readProperties, style));
}

File *resolveByContent(IOStream *stream, bool readProperties, ReadStyle style)
{
  for(const ContentRow &row : contentTable) {
    if(row.isSupported(stream))
      return keepIfValid(row.open.stream(stream, readProperties, style));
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

bool FileRef::save() { return !isNull() && d->file->save(); }

bool FileRef::isNull() const { return !d->file || !d->file->isValid(); }

bool FileRef::operator==(const FileRef &ref) const { return d->file == ref.d->file; }

bool FileRef::operator!=(const FileRef &ref) const { return !(*this == ref); }

const FileRef::FileTypeResolver *FileRef::addFileTypeResolver(const FileTypeResolver *resolver)
{
  if(resolver)
    resolvers().insert(resolvers().begin(), resolver);
  return resolver;
}

StringList FileRef::defaultFileExtensions()
{
  StringList list;
  for(const char *extension : knownExtensions)
    list.append(String(extension));
  return list;
}

File *FileRef::create(const char *fileName, bool readAudioProperties,
                      AudioProperties::ReadStyle audioPropertiesStyle)
{
  if(File *file = resolveByName(fileName, readAudioProperties, audioPropertiesStyle))
    return file;
  if(!fileName)
    return nullptr;
  const ExtensionRow *row = findExtension(fileName, true);
  return row ? row->open.path(fileName, readAudioProperties, audioPropertiesStyle) : nullptr;
}
