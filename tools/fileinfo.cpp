#include "tools/fileinfo.h"

#include "tools/formats.h"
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

Json stringArray(const Orvalo::StringList &list)
{
  Json a = Json::array();
  for(const Orvalo::String &s : list)
    a.push_back(utf8(s));
  return a;
}

} // namespace

std::string fileSystemError(const std::string &path)
{
  struct stat st;
  if(stat(path.c_str(), &st) != 0)
    return errnoText(errno);
  if(S_ISDIR(st.st_mode))
    return errnoText(EISDIR);
  if(access(path.c_str(), R_OK) != 0)
    return errnoText(errno);
  return std::string();
}

OpenedFile::OpenedFile(const std::string &path, bool forWriting, bool knownRegular)
{
  struct stat st;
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

OpenedFile::~OpenedFile() { m_ref = Orvalo::FileRef(); }

Report describe(const std::string &path, OpenedFile &opened)
{
  Report report;
  Json &j = report.json;
  Orvalo::File *file = opened.file();
  const FormatInfo format = describeFormat(file);

  j["path"] = path;
  j["format"] = format.name;
  j["valid"] = file && file->isValid();
  j["tags"] = format.tags;

  const Orvalo::AudioProperties *p = opened.ref().audioProperties();
  if(p) {
    Json a;
    a["length_ms"] = p->lengthInMilliseconds();
    a["bitrate_kbps"] = p->bitrate();
    a["sample_rate_hz"] = p->sampleRate();
    a["channels"] = p->channels();
    if(!format.detailsKey.empty())
      a[format.detailsKey] = format.details;
    j["audio"] = a;
    if(p->lengthInMilliseconds() == 0 && p->bitrate() == 0 && p->sampleRate() == 0 &&
       p->channels() == 0)
      report.problem = "no audio found (corrupt or truncated)";
  }
  else
    j["audio"] = nullptr;
  report.detailsLine = format.detailsLine;

  const Orvalo::PropertyMap properties = opened.ref().properties();
  Json props = Json::object();
  for(const auto &entry : properties)
    props[utf8(entry.first)] = stringArray(entry.second);
  j["properties"] = props;
  j["unsupported"] = stringArray(properties.unsupportedData());

  Json pictures = Json::array();
  // From the file, valid or not: a file shown as corrupt still lists them.
  const Orvalo::PictureList list = file ? file->pictures() : Orvalo::PictureList();
  for(const Orvalo::Picture &pic : list) {
    Json pj;
    pj["type"] = pictureTypeName(pic.type());
    pj["type_code"] = static_cast<int>(pic.type());
    pj["mime_type"] = utf8(pic.mimeType());
    pj["size"] = pic.data().size();
    pj["description"] = utf8(pic.description());
    pictures.push_back(pj);
  }
  j["pictures"] = pictures;
  return report;
}

namespace {

void line(std::string &out, const char *name, const std::string &value)
{
  out += "  ";
  out += name;
  out += ':';
  out.append(12 - std::strlen(name), ' ');
  out += value;
  out += '\n';
}

std::string joined(const Json &array)
{
  std::string s;
  for(const auto &item : array) {
    if(!s.empty())
      s += ", ";
    s += item.get<std::string>();
  }
  return s;
}

} // namespace

std::string renderText(const Report &report)
{
  const Json &j = report.json;
  std::string out = printable(j["path"].get<std::string>()) + '\n';
  line(out, "format", j["format"].get<std::string>());
  line(out, "valid", j["valid"].get<bool>() ? "yes" : "no");
  if(!j["tags"].empty())
    line(out, "tags", joined(j["tags"]));

  const Json &a = j["audio"];
  if(a.is_object()) {
    line(out, "length", formatLength(a["length_ms"].get<long long>()));
    line(out, "bitrate", std::to_string(a["bitrate_kbps"].get<int>()) + " kbit/s");
    line(out, "sample rate", std::to_string(a["sample_rate_hz"].get<int>()) + " Hz");
    line(out, "channels", std::to_string(a["channels"].get<int>()));
    if(!report.detailsLine.empty())
      line(out, "details", report.detailsLine);
  }

  const Json &props = j["properties"];
  if(props.empty())
    line(out, "properties", "none");
  else {
    out += "  properties:\n";
    for(const auto &entry : props.items()) {
      for(const auto &value : entry.value())
        out += "    " + printable(entry.key()) + '=' + printable(value.get<std::string>()) + '\n';
    }
  }
  if(!j["unsupported"].empty())
    line(out, "unsupported", printable(joined(j["unsupported"])));
  if(!j["pictures"].empty()) {
    out += "  pictures:\n";
    for(const auto &pic : j["pictures"]) {
      out += "    " + pic["type"].get<std::string>() + ", " +
             printable(pic["mime_type"].get<std::string>()) + ", " +
             std::to_string(pic["size"].get<unsigned int>()) + " bytes";
      const std::string description = pic["description"].get<std::string>();
      if(!description.empty())
        out += ", \"" + printable(description) + '"';
      out += '\n';
    }
  }
  return out;
}

std::string dumpJson(const Json &json, int indent)
{
  return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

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
