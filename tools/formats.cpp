#include "tools/formats.h"

#include "orvalo/ape/apetag.h"
#include "orvalo/core/file.h"
#include "orvalo/id3v2/id3v2header.h"
#include "orvalo/id3v2/id3v2tag.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegproperties.h"
#include "orvalo/mpeg/xingheader.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace Tool {

namespace {

std::string id3v2Name(const Orvalo::ID3v2::Tag *tag)
{
  const unsigned int version = tag->header() ? tag->header()->majorVersion() : 0;
  return version ? "ID3v2." + std::to_string(version) : "ID3v2";
}

// MPEG audio: version, layer, channel mode and the VBR header.
bool describeMPEG(Orvalo::File *file, FormatInfo &info)
{
  auto *mpeg = dynamic_cast<Orvalo::MPEG::File *>(file);
  if(!mpeg)
    return false;
  info.name = "MPEG";
  if(mpeg->hasID3v2Tag() && mpeg->ID3v2Tag())
    info.tags.push_back(id3v2Name(mpeg->ID3v2Tag()));
  if(mpeg->hasAPETag())
    info.tags.push_back("APE");
  if(mpeg->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::MPEG::Properties *p = mpeg->audioProperties();
  if(!p)
    return true;
  info.detailsKey = "mpeg";
  // Layer 0: no frame was found, so there are no frame details to give.
  if(p->layer() == 0) {
    info.details = nullptr;
    info.detailsLine = "no MPEG audio frame found";
    return true;
  }
  static const char *const versions[] = { "1", "2", "2.5" };
  static const char *const modes[] = { "stereo", "joint stereo", "dual channel", "mono" };
  static const char *const layers[] = { "", "I", "II", "III" };
  const int v = p->version();
  const int m = p->channelMode();
  const int layer = p->layer();
  const std::string version = v >= 0 && v <= 2 ? versions[v] : std::to_string(v);
  const std::string mode = m >= 0 && m <= 3 ? modes[m] : std::to_string(m);

  nlohmann::ordered_json d;
  d["version"] = version;
  d["layer"] = layer;
  d["channel_mode"] = mode;
  d["protected"] = p->protectionEnabled();
  d["copyrighted"] = p->isCopyrighted();
  d["original"] = p->isOriginal();
  const Orvalo::MPEG::XingHeader *xing = p->xingHeader();
  if(xing && xing->isValid()) {
    const bool vbri = xing->type() == Orvalo::MPEG::XingHeader::VBRI;
    d["vbr_header"] = { { "type", vbri ? "VBRI" : "Xing" },
                        { "frames", xing->totalFrames() },
                        { "bytes", xing->totalSize() } };
  }
  else
    d["vbr_header"] = nullptr;
  info.details = d;

  info.detailsLine = "MPEG-" + version + " Layer " +
                     (layer >= 1 && layer <= 3 ? layers[layer] : std::to_string(layer)) + ", " +
                     mode;
  if(p->protectionEnabled())
    info.detailsLine += ", CRC";
  if(xing && xing->isValid()) {
    info.detailsLine += std::string(", ") + d["vbr_header"]["type"].get<std::string>() +
                        " header (" + std::to_string(xing->totalFrames()) + " frames, " +
                        std::to_string(xing->totalSize()) + " bytes)";
  }
  return true;
}

// Orvalo::Ogg::Opus::File gives "Ogg::Opus": the namespace is the format.
std::string nameFromClass(Orvalo::File *file)
{
  int status = 0;
  char *demangled = abi::__cxa_demangle(typeid(*file).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : "";
  std::free(demangled);
  const std::string prefix = "Orvalo::";
  const std::string suffix = "::File";
  if(name.compare(0, prefix.size(), prefix) == 0)
    name.erase(0, prefix.size());
  if(name.size() > suffix.size() &&
     name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.erase(name.size() - suffix.size());
  return name.empty() ? "unknown" : name;
}

} // namespace

FormatInfo describeFormat(Orvalo::File *file)
{
  FormatInfo info;
  if(!file)
    return info;
  if(describeMPEG(file, info))
    return info;
  info.name = nameFromClass(file);
  return info;
}

Orvalo::PropertyMap storeProperties(Orvalo::FileRef &ref, const Orvalo::PropertyMap &properties)
{
  auto *mpeg = dynamic_cast<Orvalo::MPEG::File *>(ref.file());
  if(mpeg && mpeg->hasAPETag() && mpeg->APETag())
    mpeg->APETag()->setProperties(properties);
  return ref.setProperties(properties);
}

} // namespace Tool
