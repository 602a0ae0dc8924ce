// Musepack in the program: its tags and stream details for `show`.
#include "tools/formats/format.h"

#include "orvalo/mpc/mpcfile.h"
#include "orvalo/mpc/mpcproperties.h"

namespace Tool {

namespace {

// Lists the tags before it looks at the properties, so a file whose properties are null still
// reports its tags and gets no details. An ID3v2 tag isn't added to that list: it shows only as
// id3v2_in_front in the JSON, and the text line leaves it out.
void describe(Orvalo::File *file, FormatInfo &info)
{
  auto *mpc = static_cast<Orvalo::MPC::File *>(file);
  if(mpc->hasAPETag())
    info.tags.push_back("APE");
  if(mpc->hasID3v1Tag())
    info.tags.push_back("ID3v1");

  const Orvalo::MPC::Properties *p = mpc->audioProperties();
  if(!p)
    return;
  info.detailsKey = "mpc";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->mpcVersion());
  d.member("total_frames", p->totalFrames());
  d.member("sample_frames", p->sampleFrames());
  // The gain and peak values go out as the integers the properties return; neither the JSON nor
  // the text line converts them to decibels.
  d.member("track_gain", p->trackGain());
  d.member("track_peak", p->trackPeak());
  d.member("album_gain", p->albumGain());
  d.member("album_peak", p->albumPeak());
  d.member("id3v2_in_front", mpc->hasID3v2Tag());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "stream version " + std::to_string(p->mpcVersion()) + ", " +
                     std::to_string(p->sampleFrames()) + " sample frames, replay gain " +
                     std::to_string(p->trackGain()) + "/" + std::to_string(p->trackPeak()) +
                     " (track), " + std::to_string(p->albumGain()) + "/" +
                     std::to_string(p->albumPeak()) + " (album)";
}

// describe() casts without a check, so the type named here has to stay the one it casts to.
const FormatRegistration registration({ typeid(Orvalo::MPC::File), "Musepack", &describe });

} // namespace

} // namespace Tool
