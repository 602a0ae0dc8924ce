// MPEG audio in the program: its tags and frame details for `show`, its APE
// tag for `set`.
#include "tools/formats/format.h"

#include "orvalo/ape/apetag.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/mpeg/mpegfile.h"
#include "orvalo/mpeg/mpegproperties.h"
#include "orvalo/mpeg/xingheader.h"

namespace Tool {

namespace {

// Version, layer, channel mode and the VBR header.
void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *mpeg = static_cast<Orvalo::MPEG::File *>(file);
  if(mpeg->hasID3v2Tag() && mpeg->ID3v2Tag())
    info.tags.push_back(id3v2Name(mpeg->ID3v2Tag()));
  if(mpeg->hasAPETag())
    info.tags.push_back("APE");
  if(mpeg->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::MPEG::Properties *p = mpeg->audioProperties();
  if(!p)
    return;
  info.detailsKey = "mpeg";
  // Layer 0: no frame was found, so there are no frame details to give.
  if(p->layer() == 0) {
    info.detailsLine = "no MPEG audio frame found";
    return;
  }
  static const char *const versions[] = { "1", "2", "2.5" };
  static const char *const modes[] = { "stereo", "joint stereo", "dual channel", "mono" };
  static const char *const layers[] = { "", "I", "II", "III" };
  const int v = p->version();
  const int m = p->channelMode();
  const int layer = p->layer();
  const std::string version = v >= 0 && v <= 2 ? versions[v] : std::to_string(v);
  const std::string mode = m >= 0 && m <= 3 ? modes[m] : std::to_string(m);

  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", version);
  d.member("layer", layer);
  d.member("channel_mode", mode);
  d.member("protected", p->protectionEnabled());
  d.member("copyrighted", p->isCopyrighted());
  d.member("original", p->isOriginal());
  const Orvalo::MPEG::XingHeader *xing = p->xingHeader();
  if(xing && xing->isValid()) {
    const bool vbri = xing->type() == Orvalo::MPEG::XingHeader::VBRI;
    d.key("vbr_header")
        .beginObject()
        .member("type", vbri ? "VBRI" : "Xing")
        .member("frames", xing->totalFrames())
        .member("bytes", xing->totalSize())
        .endObject();
  }
  else
    d.member("vbr_header", nullptr);
  d.endObject();

  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "MPEG-" + version + " Layer " +
                     (layer >= 1 && layer <= 3 ? layers[layer] : std::to_string(layer)) + ", " +
                     mode;
  if(p->protectionEnabled())
    info.detailsLine += ", CRC";
  if(xing && xing->isValid()) {
    info.detailsLine += std::string(", ") +
                        (xing->type() == Orvalo::MPEG::XingHeader::VBRI ? "VBRI" : "Xing") +
                        " header (" + std::to_string(xing->totalFrames()) + " frames, " +
                        std::to_string(xing->totalSize()) + " bytes)";
  }
}

// The file's own operation leaves the APE tag alone, whose old values would
// then show through once the ID3v2 tag is empty; here the APE tag gets the
// map too.
Orvalo::PropertyMap storeProperties(Orvalo::File *file, const Orvalo::PropertyMap &properties)
{
  auto *mpeg = static_cast<Orvalo::MPEG::File *>(file);
  if(mpeg->hasAPETag() && mpeg->APETag())
    mpeg->APETag()->setProperties(properties);
  return mpeg->setProperties(properties);
}

const FormatRegistration registration({ typeid(Orvalo::MPEG::File), "MPEG", &describe,
                                        &storeProperties });

} // namespace

} // namespace Tool
