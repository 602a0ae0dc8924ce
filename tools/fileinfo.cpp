/*
 * Opens audio files, gathers what the library tells about them into a Report, and renders that as
 * JSON or text. An OpenedFile comes first and must have opened before describe() is of use; the
 * Report then holds its own values for writeJson() or renderText(). The indentation given to
 * describe() has to be the one given to writeJson(), since the format details are stored as
 * finished JSON. saveFile() goes through the same OpenedFile to write changes back.
 */
#include "tools/fileinfo.h"

#include "tools/formats.h"
#include "tools/json.h"
#include "tools/pictures.h"
#include "tools/text.h"

#include "orvalo/core/audioproperties.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Tool {

namespace {

// The upper-case extension when the library knows it, else empty.
std::string knownExtension(const std::string &path)
{
  // A dot before the last slash belongs to a directory: in "a.b/song" the dot is at 1 and the
  // slash at 3, so the file has no extension.
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if(dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string();
  const Orvalo::String ext = Orvalo::String(path.substr(dot + 1)).upper();
  for(const Orvalo::String &known : Orvalo::FileRef::defaultFileExtensions()) {
    if(known.upper() == ext)
      return ext.to8Bit();
  }
  return std::string();
}

// strerror() may share one buffer between threads; this does not.
std::string errnoText(int error)
{
  return std::error_code(error, std::generic_category()).message();
}

} // namespace

std::string fileSystemError(const std::string &path)
{
  struct stat st;
  if(stat(path.c_str(), &st) != 0)
    return errnoText(errno);
  // A directory can pass the access() check below, so it has to be ruled out by its type.
  if(S_ISDIR(st.st_mode))
    return errnoText(EISDIR);
  if(access(path.c_str(), R_OK) != 0)
    return errnoText(errno);
  return std::string();
}

OpenedFile::OpenedFile(const std::string &path, bool forWriting, bool knownRegular)
{
  struct stat st;
  // A failing stat() is not reported here: the open is still tried, and fileSystemError() looks
  // for the reason if it fails.
  if(!knownRegular && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    m_error = S_ISDIR(st.st_mode) ? errnoText(EISDIR) : "not a regular file";
    return;
  }
  // Why a file did not open is asked only when it did not, so an ordinary
  // open costs nothing beyond what the library reads.
  if(forWriting)
    m_ref = Orvalo::FileRef(path.c_str());
  else {
    m_stream = std::make_unique<Orvalo::FileStream>(path.c_str(), true);
    if(m_stream->isOpen())
      m_ref = Orvalo::FileRef(m_stream.get());
  }
  if(!m_ref.isNull())
    return;
  // The reasons go from the general to the particular: the file system first, then a known
  // extension, which means the content is at fault. Only a file that passes the first and has no
  // known extension sets m_unsupported.
  m_error = fileSystemError(path);
  if(!m_error.empty())
    return;
  const std::string ext = knownExtension(path);
  if(!ext.empty())
    m_error = "not a readable " + ext + " file (corrupt, or of another format)";
  else {
    m_error = "unsupported format";
    m_unsupported = true;
  }
}

// A destructor's body runs before its members are destroyed, so this reference lets go of the file
// while the stream is still there.
OpenedFile::~OpenedFile() { m_ref = Orvalo::FileRef(); }

Report describe(const std::string &path, OpenedFile &opened, int jsonIndent, bool forText)
{
  Orvalo::File *file = opened.file();
  // From the file, valid or not: a file shown as corrupt still lists them.
  return describe(path, opened, opened.ref().properties(),
                  file ? file->pictures() : Orvalo::PictureList(), jsonIndent, forText);
}

Report describe(const std::string &path, OpenedFile &opened, Orvalo::PropertyMap properties,
                Orvalo::PictureList pictures, int jsonIndent, bool forText)
{
  Report report;
  Orvalo::File *file = opened.file();
  report.path = path;
  // The details become JSON text at this point, which is why the indentation is needed before any
  // record is written.
  report.format = describeFormat(file, jsonIndent, forText);
  report.valid = file && file->isValid();
  if(const Orvalo::AudioProperties *p = opened.ref().audioProperties()) {
    report.hasAudio = true;
    report.lengthMs = p->lengthInMilliseconds();
    report.bitrate = p->bitrate();
    report.sampleRate = p->sampleRate();
    report.channels = p->channels();
    // All four values must be zero to count as no audio. A length of 0 with a sample rate of 44100
    // leaves problem empty.
    if(report.lengthMs == 0 && report.bitrate == 0 && report.sampleRate == 0 &&
       report.channels == 0)
      report.problem = "no audio found (corrupt or truncated)";
  }
  report.properties = std::move(properties);
  report.pictures = std::move(pictures);
  return report;
}

namespace {

void stringArray(JsonWriter &w, const Orvalo::StringList &list)
{
  w.beginArray();
  for(const Orvalo::String &s : list)
    w.value(s);
  w.endArray();
}

} // namespace

void writeJson(const Report &report, std::string &out, int indent)
{
  JsonWriter w(out, indent);
  w.beginObject();
  w.member("path", report.path);
  w.member("format", report.format.name);
  w.member("valid", report.valid);
  w.key("tags").beginArray();
  for(const std::string &tag : report.format.tags)
    w.value(tag);
  w.endArray();

  w.key("audio");
  if(report.hasAudio) {
    w.beginObject();
    w.member("length_ms", report.lengthMs);
    w.member("bitrate_kbps", report.bitrate);
    w.member("sample_rate_hz", report.sampleRate);
    w.member("channels", report.channels);
    // A format without a detailsKey gets no such member at all. Otherwise the details go in as
    // they are, already indented for this depth by detailsWriter().
    if(!report.format.detailsKey.empty())
      w.key(report.format.detailsKey).fragment(report.format.details);
    w.endObject();
  }
  else
    w.null();

  w.key("properties").beginObject();
  // Values are written as an array even when there is just one, so that a reader of the JSON meets
  // a single shape: a lone title becomes "TITLE": ["x"].
  for(const auto &entry : report.properties)
    stringArray(w.key(entry.first), entry.second);
  w.endObject();
  stringArray(w.key("unsupported"), report.properties.unsupportedData());

  w.key("pictures").beginArray();
  for(const Orvalo::Picture &pic : report.pictures) {
    w.beginObject();
    w.member("type", pictureTypeName(pic.type()));
    w.member("type_code", static_cast<int>(pic.type()));
    w.member("mime_type", pic.mimeType());
    w.member("size", pic.data().size());
    w.member("description", pic.description());
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void writeErrorJson(const std::string &path, const std::string &error, std::string &out)
{
  JsonWriter(out).beginObject().member("path", path).member("error", error).endObject();
}

namespace {

// Pads so that values line up after 15 characters: "bitrate" has 7 letters and gets 5 spaces after
// its colon. A name may have 12 characters at most, because the subtraction is unsigned and would
// wrap to a huge count.
void line(std::string &out, const char *name, const std::string &value)
{
  out += "  ";
  out += name;
  out += ':';
  out.append(12 - std::strlen(name), ' ');
  out += value;
  out += '\n';
}

// This pair lets joined() take lists of either string type. The first hands back its argument by
// reference, so the result is valid only as long as that argument lives.
const std::string &asText(const std::string &s) { return s; }
std::string asText(const Orvalo::String &s) { return utf8(s); }

template <typename List>
std::string joined(const List &list)
{
  std::string s;
  for(const auto &item : list) {
    if(!s.empty())
      s += ", ";
    s += asText(item);
  }
  return s;
}

} // namespace

std::string renderText(const Report &report)
{
  std::string out = printable(report.path) + '\n';
  line(out, "format", report.format.name);
  line(out, "valid", report.valid ? "yes" : "no");
  if(!report.format.tags.empty())
    line(out, "tags", joined(report.format.tags));

  if(report.hasAudio) {
    line(out, "length", formatLength(report.lengthMs));
    line(out, "bitrate", std::to_string(report.bitrate) + " kbit/s");
    line(out, "sample rate", std::to_string(report.sampleRate) + " Hz");
    line(out, "channels", std::to_string(report.channels));
    if(!report.format.detailsLine.empty())
      line(out, "details", report.format.detailsLine);
  }

  if(report.properties.isEmpty())
    line(out, "properties", "none");
  else {
    out += "  properties:\n";
    // A property with several values takes one line for each: ARTIST holding A and B prints
    // ARTIST=A and then ARTIST=B.
    for(const auto &entry : report.properties) {
      for(const Orvalo::String &value : entry.second)
        out += "    " + printable(utf8(entry.first)) + '=' + printable(utf8(value)) + '\n';
    }
  }
  if(!report.properties.unsupportedData().isEmpty())
    line(out, "unsupported", printable(joined(report.properties.unsupportedData())));
  if(!report.pictures.isEmpty()) {
    out += "  pictures:\n";
    for(const Orvalo::Picture &pic : report.pictures) {
      out += "    " + pictureTypeName(pic.type()) + ", " + printable(utf8(pic.mimeType())) + ", " +
             std::to_string(pic.data().size()) + " bytes";
      const std::string description = utf8(pic.description());
      if(!description.empty())
        out += ", \"" + printable(description) + '"';
      out += '\n';
    }
  }
  return out;
}

// message is written only on failure; after a successful save it keeps whatever the caller had in
// it.
bool saveFile(OpenedFile &file, bool inPlace, std::string &message)
{
  file.ref().setSaveMode(inPlace ? Orvalo::File::InPlace : Orvalo::File::Safe);
  if(file.ref().save())
    return true;
  const std::string why = file.file() ? file.file()->saveError() : std::string();
  message = why.empty() ? "could not be saved" : "could not be saved: " + why;
  // Refused before anything was written: the other way may do.
  if(!inPlace && why.find("safe save is not possible") != std::string::npos)
    message += " (--in-place saves it in place)";
  return false;
}

} // namespace Tool
