// MP4 in the program: its item list and the codec details for `show`.
#include "tools/formats/format.h"

#include "orvalo/mp4/mp4file.h"
#include "orvalo/mp4/mp4properties.h"

namespace Tool {

namespace {

void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *mp4 = static_cast<Orvalo::MP4::File *>(file);
  if(mp4->hasMP4Tag())
    info.tags.push_back("MP4");

  const Orvalo::MP4::Properties *p = mp4->audioProperties();
  if(!p)
    return;
  static const char *const codecs[] = { "unknown", "AAC", "ALAC" };
  const int c = p->codec();
  const std::string codec = c >= 0 && c <= 2 ? codecs[c] : std::to_string(c);

  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("codec", codec);
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("encrypted", p->isEncrypted());
  info.detailsKey = "mp4";
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = codec;
  if(p->bitsPerSample() > 0)
    info.detailsLine += ", " + std::to_string(p->bitsPerSample()) + " bits";
  if(p->isEncrypted())
    info.detailsLine += ", encrypted";
}

const FormatRegistration registration({ typeid(Orvalo::MP4::File), "MP4", &describe });

} // namespace

} // namespace Tool
