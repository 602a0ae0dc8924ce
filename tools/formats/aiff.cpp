// AIFF and AIFC in the program: the ID3v2 tag and the "COMM" chunk for
// `show`.
#include "tools/formats/format.h"

#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/aiff/aiffproperties.h"

namespace Tool {

namespace {

void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *aiff = static_cast<Orvalo::RIFF::AIFF::File *>(file);
  if(aiff->hasID3v2Tag() && aiff->tag())
    info.tags.push_back(id3v2Name(aiff->tag()));

  const Orvalo::RIFF::AIFF::Properties *p = aiff->audioProperties();
  if(!p)
    return;
  info.detailsKey = "aiff";
  nlohmann::ordered_json d;
  d["aifc"] = p->isAiffC();
  const std::string type(p->compressionType().data(), p->compressionType().size());
  d["compression_type"] = p->isAiffC() ? nlohmann::ordered_json(type) : nullptr;
  d["compression_name"] = p->compressionName().to8Bit(true);
  d["bits_per_sample"] = p->bitsPerSample();
  d["sample_frames"] = p->sampleFrames();
  info.details = d;
  info.detailsLine = std::string(p->isAiffC() ? "AIFC" : "AIFF");
  if(p->isAiffC()) {
    info.detailsLine += " \"" + type + "\"";
    if(!p->compressionName().isEmpty())
      info.detailsLine += " (" + p->compressionName().to8Bit(true) + ")";
  }
  info.detailsLine += ", " + std::to_string(p->bitsPerSample()) + " bits, " +
                      std::to_string(p->sampleFrames()) + " sample frames";
}

const FormatRegistration registration({ typeid(Orvalo::RIFF::AIFF::File), "AIFF", &describe });

} // namespace

} // namespace Tool
