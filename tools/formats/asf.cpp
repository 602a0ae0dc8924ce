// ASF in the program: its tag and the codec details for `show`.
#include "tools/formats/format.h"

#include "orvalo/asf/asffile.h"
#include "orvalo/asf/asfproperties.h"

namespace Tool {

namespace {

void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *asf = static_cast<Orvalo::ASF::File *>(file);
  // An empty tag is not listed, so a file without any tag values shows no ASF tag.
  if(!asf->tag()->isEmpty())
    info.tags.push_back("ASF");

  const Orvalo::ASF::Properties *p = asf->audioProperties();
  if(!p)
    return;
  // The position in this table is the library's codec number, so the order matters. Codec 2 gives
  // "WMA2", while a number outside 0 to 4, such as 7, is shown as "7" instead of reading past the
  // table.
  static const char *const codecs[] = { "unknown", "WMA1", "WMA2", "WMA9Pro", "WMA9Lossless" };
  const int c = p->codec();
  const std::string codec = c >= 0 && c <= 4 ? codecs[c] : std::to_string(c);
  const std::string name = p->codecName().to8Bit(true);

  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("codec", codec);
  d.member("codec_name", name);
  d.member("codec_description", p->codecDescription().to8Bit(true));
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("encrypted", p->isEncrypted());
  info.detailsKey = "asf";
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = codec;
  // Name, bits and encryption appear only when there is something to say, so the shortest line is
  // the codec alone.
  if(!name.empty())
    info.detailsLine += " (" + name + ")";
  if(p->bitsPerSample() > 0)
    info.detailsLine += ", " + std::to_string(p->bitsPerSample()) + " bits";
  if(p->isEncrypted())
    info.detailsLine += ", encrypted";
}

const FormatRegistration registration({ typeid(Orvalo::ASF::File), "ASF", &describe });

} // namespace

} // namespace Tool
