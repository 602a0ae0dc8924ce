// TrueAudio in the program: its tags and header details for `show`.
#include "tools/formats/format.h"

#include "orvalo/trueaudio/trueaudiofile.h"
#include "orvalo/trueaudio/trueaudioproperties.h"

namespace Tool {

namespace {

// Collects the tags first, ID3v2 before ID3v1, so they are reported even if the properties are
// null or no header was found. The ID3v2 entry gets its text from id3v2Name(), which is called
// only with a pointer that was tested.
void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *tta = static_cast<Orvalo::TrueAudio::File *>(file);
  if(tta->hasID3v2Tag() && tta->ID3v2Tag())
    info.tags.push_back(id3v2Name(tta->ID3v2Tag()));
  if(tta->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::TrueAudio::Properties *p = tta->audioProperties();
  if(!p)
    return;
  info.detailsKey = "trueaudio";
  // Version 0 stands for a missing header. The reason goes into detailsLine even when wantsLine is
  // false, and no JSON object is begun.
  if(p->ttaVersion() == 0) {
    info.detailsLine = "no TTA header found";
    return;
  }
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->ttaVersion());
  d.member("bits_per_sample", p->bitsPerSample());
  d.member("sample_frames", p->sampleFrames());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  // Version 1 with 16 bits and 44100 frames gives "TTA1, 16 bits, 44100 sample frames".
  info.detailsLine = "TTA" + std::to_string(p->ttaVersion()) + ", " +
                     std::to_string(p->bitsPerSample()) + " bits, " +
                     std::to_string(p->sampleFrames()) + " sample frames";
}

const FormatRegistration registration({ typeid(Orvalo::TrueAudio::File), "TrueAudio", &describe });

} // namespace

} // namespace Tool
