// Monkey's Audio in the program: its tags and header details for `show`.
#include "tools/formats/format.h"

#include "orvalo/ape/apefile.h"
#include "orvalo/ape/apeproperties.h"

namespace Tool {

namespace {

void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *ape = static_cast<Orvalo::APE::File *>(file);
  if(ape->hasAPETag())
    info.tags.push_back("APE");
  if(ape->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::APE::Properties *p = ape->audioProperties();
  if(!p)
    return;
  info.detailsKey = "ape";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->version());
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("sample_frames", p->sampleFrames());
  d.member("id3v2_in_front", ape->hasID3v2Tag());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "version " + std::to_string(p->version()) + ", " +
                     std::to_string(p->bitsPerSample()) + " bits, " +
                     std::to_string(p->sampleFrames()) + " sample frames";
}

const FormatRegistration registration({ typeid(Orvalo::APE::File), "Monkey's Audio", &describe });

} // namespace

} // namespace Tool
