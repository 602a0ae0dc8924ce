// WAV in the program: its two tags and its format chunk for `show`.
#include "tools/formats/format.h"

#include "orvalo/riff/info/infotag.h"
#include "orvalo/riff/wav/wavfile.h"
#include "orvalo/riff/wav/wavproperties.h"

namespace Tool {

namespace {

// Turns the format code of the WAV header into a name for both the JSON and the text line. A code
// without a case keeps its number in decimal, so 80 gives "format 80" and no code is left without
// a text.
std::string formatName(int format)
{
  switch(format) {
  case 1:
    return "PCM";
  case 2:
    return "Microsoft ADPCM";
  case 3:
    return "IEEE float";
  case 6:
    return "A-law";
  case 7:
    return "mu-law";
  case 0x11:
    return "IMA ADPCM";
  default:
    return "format " + std::to_string(format);
  }
}

void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *wav = static_cast<Orvalo::RIFF::WAV::File *>(file);
  if(wav->hasID3v2Tag() && wav->ID3v2Tag())
    info.tags.push_back(id3v2Name(wav->ID3v2Tag()));
  if(wav->hasInfoTag())
    info.tags.push_back("INFO");

  const Orvalo::RIFF::WAV::Properties *p = wav->audioProperties();
  if(!p)
    return;
  info.detailsKey = "wav";
  // Code 0 is taken as a missing format chunk, so formatName() is never asked for it from here.
  // The message is set whether or not wantsLine is true, and the JSON object isn't written.
  if(p->format() == 0) {
    info.detailsLine = "no WAV format chunk found";
    return;
  }
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  // The number goes out beside the name, so a reader of the JSON needn't parse the name: 0x11
  // appears as 17 and "IMA ADPCM".
  d.member("format", p->format());
  d.member("format_name", formatName(p->format()));
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("sample_frames", p->sampleFrames());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = formatName(p->format()) + ", " + std::to_string(p->bitsPerSample()) +
                     " bits, " + std::to_string(p->sampleFrames()) + " sample frames";
}

const FormatRegistration registration({ typeid(Orvalo::RIFF::WAV::File), "WAV", &describe });

} // namespace

} // namespace Tool
