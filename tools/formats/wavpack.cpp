// WavPack in the program: its tags and block details for `show`.
#include "tools/formats/format.h"

#include "orvalo/wavpack/wavpackfile.h"
#include "orvalo/wavpack/wavpackproperties.h"

#include <cstdio>

namespace Tool {

namespace {

// Reports the tags, then the block details, which need both non-null properties and a version
// other than 0. Tags found earlier stay in the result when either test ends the function.
void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *wv = static_cast<Orvalo::WavPack::File *>(file);
  if(wv->hasAPETag())
    info.tags.push_back("APE");
  if(wv->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::WavPack::Properties *p = wv->audioProperties();
  if(!p)
    return;
  info.detailsKey = "wavpack";
  if(p->version() == 0) {
    info.detailsLine = "no WavPack block found";
    return;
  }
  // The longest text, "0xffffffff", takes 11 bytes with its terminator for a 32-bit value, so 16
  // are enough. The hexadecimal form is for the text line only: version 1040 reads "0x410" there,
  // while the JSON keeps the number 1040.
  char version[16];
  std::snprintf(version, sizeof version, "0x%x", static_cast<unsigned int>(p->version()));
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->version());
  d.member("bits_per_sample", p->bitsPerSample());
  // The JSON has a plain boolean; false becomes "hybrid (lossy)" in the text line.
  d.member("lossless", p->isLossless());
  d.member("sample_frames", p->sampleFrames());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = std::string("version ") + version + ", " + std::to_string(p->bitsPerSample()) +
                     " bits, " + (p->isLossless() ? "lossless" : "hybrid (lossy)") + ", " +
                     std::to_string(p->sampleFrames()) + " sample frames";
}

const FormatRegistration registration({ typeid(Orvalo::WavPack::File), "WavPack", &describe });

} // namespace

} // namespace Tool
