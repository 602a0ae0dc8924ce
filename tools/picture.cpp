/*
 * Runs the picture command, which copies one picture out of a file, adds one from an image file,
 * or removes pictures. Usage errors are found before the file is opened. Extraction returns early
 * through writeOut; adding and removing build a complete new list, hand it to setPictures and save
 * only when no picture was refused outright. The helpers pass their reason back in an error
 * string, and runPicture prints it beside the path it concerns.
 */
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/fileinfo.h"
#include "tools/formats.h"
#include "tools/text.h"

#include "tools/pictures.h"

#include "orvalo/core/file.h"
#include "orvalo/core/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Tool {

namespace {

// Pictures beyond this are refused: no real cover is that large, and a
// tag frame cannot hold much more (ID3v2 frame sizes have 28 bits).
const long long maxPictureSize = 128LL * 1024 * 1024;

// Fills data with the whole file, or returns false with the reason in error. The stat comes before
// fopen because opening a FIFO could block.
bool readImage(const std::string &path, Orvalo::ByteVector &data, std::string &error)
{
  struct stat st;
  if(stat(path.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if(!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // The limit also keeps the cast below in range: 128 MiB is 134217728, which an unsigned int
  // holds.
  if(st.st_size > maxPictureSize) {
    error = "image too large for a tag";
    return false;
  }
  FILE *f = std::fopen(path.c_str(), "rb");
  if(!f) {
    error = std::strerror(errno);
    return false;
  }
  data = Orvalo::ByteVector(static_cast<unsigned int>(st.st_size), 0);
  const size_t got = std::fread(data.data(), 1, data.size(), f);
  // A file that shrank since the stat gives a short read and fails here; bytes appended since then
  // are not read.
  const bool ok = got == data.size() && !std::ferror(f);
  std::fclose(f);
  if(!ok)
    error = "could not read the image";
  return ok;
}

// A path of "-" means standard output, which is flushed but left open.
bool writeOut(const std::string &path, const Orvalo::ByteVector &data, std::string &error)
{
  const bool toStdout = path == "-";
  FILE *f = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if(!f) {
    error = std::strerror(errno);
    return false;
  }
  // Cleared so that a stale errno is not given as the reason; if it is still 0 after a failure,
  // the generic text is used.
  errno = 0;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered bytes may be written only now, so a full disk can show up here. The call stands left
  // of && so that the file is closed even after a failed write.
  ok = (toStdout ? std::fflush(f) == 0 : std::fclose(f) == 0) && ok;
  if(!ok)
    error = errno ? std::strerror(errno) : "could not be written";
  return ok;
}

int usage(const std::string &message)
{
  Console::error(message);
  Console::error("run 'orvalo picture --help' for the usage");
  return BadUsage;
}

// The fields of a lost part that the user gave, for the message.
std::string fieldNames(int fields)
{
  static const struct
  {
    int field;
    const char *name;
  } names[] = {
    { Orvalo::Picture::TypeField, "type" },
    { Orvalo::Picture::MimeTypeField, "MIME type" },
    { Orvalo::Picture::DescriptionField, "description" },
    { Orvalo::Picture::WidthField, "width" },
    { Orvalo::Picture::HeightField, "height" },
    { Orvalo::Picture::ColorDepthField, "colour depth" },
    { Orvalo::Picture::NumColorsField, "colours" },
  };
  std::string text;
  // The argument is a bit mask: TypeField | WidthField gives "type, width".
  for(const auto &n : names) {
    if(fields & n.field)
      text += std::string(text.empty() ? "" : ", ") + n.name;
  }
  return text;
}

} // namespace

int runPicture(const PictureOptions &options)
{
  // Each term counts as 0 or 1, so --extract with --remove makes 2 and is refused, as is 0.
  const int actions = !options.extract.empty() + !options.add.empty() + options.remove;
  if(actions != 1)
    return usage("give one of --extract, --add or --remove");
  // -1 stands for no --type, since 0 is a valid type.
  int type = -1;
  if(!options.type.empty()) {
    type = parsePictureType(options.type);
    if(type < 0)
      return usage("unknown picture type " + printable(options.type) + " (one of " +
                   pictureTypeNames() + ", or 0..255)");
  }
  const Orvalo::String description = fromUtf8(options.description);
  if(!options.description.empty() && description.isEmpty())
    return usage("the description is not UTF-8");

  const bool writing = options.extract.empty();
  const std::string &path = options.file;
  OpenedFile file(path, writing);
  if(!file.isOpen()) {
    Console::error(path, file.error());
    return FileFailed;
  }
  Orvalo::FileRef &ref = file.ref();
  if(ref.pictureFields() == 0) {
    Console::error(path, "this format carries no pictures");
    return FileFailed;
  }
  const Orvalo::PictureList pictures = ref.pictures();

  if(!writing) {
    // Without --type: the front cover, else the first picture.
    const Orvalo::Picture *chosen = nullptr;
    for(const Orvalo::Picture &p : pictures) {
      if(p.type() == (type >= 0 ? type : Orvalo::Picture::FrontCover)) {
        chosen = &p;
        break;
      }
    }
    if(!chosen && type < 0 && !pictures.isEmpty())
      chosen = &pictures.front();
    if(!chosen) {
      Console::error(path,
                     type >= 0 ? "no picture of type " + pictureTypeName(type) : "no picture");
      return FileFailed;
    }
    std::string error;
    if(!writeOut(options.extract, chosen->data(), error)) {
      Console::error(options.extract, error);
      return FileFailed;
    }
    return Success;
  }

  if(file.file()->readOnly()) {
    Console::error(path, "read-only file, not changed");
    return FileFailed;
  }

  // The new list: the old one without the pictures of the type given (all
  // of them for --remove without --type), and for --add the new picture
  // at the end.
  const int replaced =
      options.add.empty() ? type : (type >= 0 ? type : Orvalo::Picture::FrontCover);
  // The value of replaced is -1 only for --remove without --type, which leaves this list empty.
  // With front, back, front in the file, --add without --type keeps back and appends the new
  // front.
  Orvalo::PictureList list;
  for(const Orvalo::Picture &p : pictures) {
    if(replaced >= 0 && p.type() != replaced)
      list.append(p);
  }
  Orvalo::Picture added;
  // For --remove, a list as long as the old one means nothing matched, and the command succeeds
  // without saving.
  if(!options.add.empty()) {
    Orvalo::ByteVector data;
    std::string error;
    if(!readImage(options.add, data, error)) {
      Console::error(options.add, error);
      return FileFailed;
    }
    const std::string mime =
        options.mimeType.empty() ? utf8(Orvalo::Picture::mimeTypeOf(data)) : options.mimeType;
    if(mime.empty()) {
      Console::error(options.add, "unknown image type; give it with --mime");
      return FileFailed;
    }
    added = Orvalo::Picture(data, fromUtf8(mime), static_cast<Orvalo::Picture::Type>(replaced),
                            description);
    list.append(added);
  }
  else if(list.size() == pictures.size())
    return Success;

  // What the format could not keep is said, and nothing is saved when a
  // picture did not fit at all.
  const Orvalo::PictureList unstored = ref.setPictures(list);
  // An entry that is not empty is a picture refused as a whole, so these are looked for before any
  // message says "stored without it".
  for(const Orvalo::Picture &lost : unstored) {
    if(!lost.isEmpty()) {
      Console::error(lost == added ? options.add : path,
                     "this format cannot hold that picture; nothing changed");
      return FileFailed;
    }
  }
  for(const Orvalo::Picture &lost : unstored) {
    Console::error(path, "this format does not keep the picture's " + fieldNames(lost.fieldsSet()) +
                             "; stored without it");
  }

  std::string failure;
  if(!saveFile(file, options.inPlace, failure)) {
    Console::error(path, failure);
    return FileFailed;
  }
  // Dropped fields give FileFailed even though the file has been saved.
  return unstored.isEmpty() ? Success : FileFailed;
}

} // namespace Tool
