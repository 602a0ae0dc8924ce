// AIFF and AIFC in the program: the ID3v2 tag and the "COMM" chunk for
// `show`.
#include "tools/formats/format.h"

#include "orvalo/riff/aiff/aifffile.h"
#include "orvalo/riff/aiff/aiffproperties.h"

namespace Tool {

namespace {

// The cast is unchecked; it holds because formatOf() picks this entry only for a file of exactly
// this class.
void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *aiff = static_cast<Orvalo::RIFF::AIFF::File *>(file);
  if(aiff->hasID3v2Tag() && aiff->tag())
    info.tags.push_back(id3v2Name(aiff->tag()));

  const Orvalo::RIFF::AIFF::Properties *p = aiff->audioProperties();
  if(!p)
    return;
  info.detailsKey = "aiff";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("aifc", p->isAiffC());
  // Copied with its length, so a zero byte inside the code does not cut it short.
  const std::string type(p->compressionType().data(), p->compressionType().size());
  // Plain AIFF gets an explicit null, which keeps the key present in both variants.
  if(p->isAiffC())
    d.member("compression_type", type);
  else
    d.member("compression_type", nullptr);
  d.member("compression_name", p->compressionName().to8Bit(true));
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("sample_frames", p->sampleFrames());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  // An AIFC file of type "sowt" without a compression name, with 16 bits and 1000 frames, reads:
  // AIFC "sowt", 16 bits, 1000 sample frames.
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
