// Tracker modules in the program: their header values for `show`.  The
// texts (title, names, tracker) are the property map's.
#include "tools/formats/format.h"

#include "orvalo/mod/it/itfile.h"
#include "orvalo/mod/it/itproperties.h"
#include "orvalo/mod/modfile.h"
#include "orvalo/mod/modproperties.h"
#include "orvalo/mod/s3m/s3mfile.h"
#include "orvalo/mod/s3m/s3mproperties.h"
#include "orvalo/mod/xm/xmfile.h"
#include "orvalo/mod/xm/xmproperties.h"

namespace Tool {

namespace {

// Reached only through modRegistration, whose exact class match is what makes the unchecked cast
// valid. The "Module" tag is listed without asking whether the texts are empty, unlike the ASF
// tag.
void describeMod(Orvalo::File *file, FormatInfo &info)
{
  auto *mod = static_cast<Orvalo::Mod::File *>(file);
  info.tags.push_back("Module");
  const Orvalo::Mod::Properties *p = mod->audioProperties();
  // writeJson() leaves the details out when this key is empty, so it is set before the wantsLine
  // test, which ends the function early for JSON output.
  info.detailsKey = "mod";
  JsonWriter d = detailsWriter(info);
  // The channel count is not among the details because writeJson() puts it beside them in "audio";
  // the text line below repeats it.
  d.beginObject();
  d.member("tracker", mod->tag()->trackerName().to8Bit(true));
  d.member("instruments", p->instrumentCount());
  d.member("length_in_patterns", p->lengthInPatterns());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  // The last figure is the length in patterns, whereas the XM, S3M and IT lines give the number of
  // patterns. With tracker name X, 4 channels, 31 instruments and a length of 20 it reads: X
  // module, 4 channels, 31 instruments, 20 patterns long.
  info.detailsLine = mod->tag()->trackerName().to8Bit(true) + " module, " +
                     std::to_string(p->channels()) + " channels, " +
                     std::to_string(p->instrumentCount()) + " instruments, " +
                     std::to_string(p->lengthInPatterns()) + " patterns long";
}

void describeXM(Orvalo::File *file, FormatInfo &info)
{
  auto *xm = static_cast<Orvalo::XM::File *>(file);
  info.tags.push_back("Module");
  const Orvalo::XM::Properties *p = xm->audioProperties();
  info.detailsKey = "xm";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->version());
  // The length in patterns and the pattern count are separate values: a song that plays 2 patterns
  // in the order 0, 1, 0 is 3 long.
  d.member("length_in_patterns", p->lengthInPatterns());
  d.member("restart_position", p->restartPosition());
  d.member("patterns", p->patternCount());
  d.member("instruments", p->instrumentCount());
  d.member("samples", p->sampleCount());
  // Only this one bit of the flags is shown. The comparison turns the masked value into a bool, so
  // the member does not depend on which bit it is.
  d.member("linear_frequencies", (p->flags() & Orvalo::XM::Properties::LinearFreqTable) != 0);
  d.member("tempo", p->tempo());
  d.member("bpm", p->bpmSpeed());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "XM module, " + std::to_string(p->channels()) + " channels, " +
                     std::to_string(p->patternCount()) + " patterns, " +
                     std::to_string(p->instrumentCount()) + " instruments, " +
                     std::to_string(p->sampleCount()) + " samples";
}

// Differs from the XM and IT descriptions in giving no instrument count, neither in the details
// nor in the text line; samples are counted instead.
void describeS3M(Orvalo::File *file, FormatInfo &info)
{
  auto *s3m = static_cast<Orvalo::S3M::File *>(file);
  info.tags.push_back("Module");
  const Orvalo::S3M::Properties *p = s3m->audioProperties();
  info.detailsKey = "s3m";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("length_in_patterns", p->lengthInPatterns());
  d.member("patterns", p->patternCount());
  d.member("samples", p->sampleCount());
  d.member("stereo", p->stereo());
  // The flags go out whole as a number, so a reader of the JSON has to pick out the bits, where
  // describeXM() names a single one.
  d.member("flags", p->flags());
  // Both versions are plain numbers, not dotted text: a value of 0x0320 appears as 800.
  d.member("tracker_version", p->trackerVersion());
  d.member("file_format_version", p->fileFormatVersion());
  d.member("global_volume", p->globalVolume());
  d.member("master_volume", p->masterVolume());
  d.member("tempo", p->tempo());
  d.member("speed", p->bpmSpeed());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  info.detailsLine = "S3M module, " + std::to_string(p->channels()) + " channels, " +
                     std::to_string(p->patternCount()) + " patterns, " +
                     std::to_string(p->sampleCount()) + " samples";
}

void describeIT(Orvalo::File *file, FormatInfo &info)
{
  auto *it = static_cast<Orvalo::IT::File *>(file);
  info.tags.push_back("Module");
  const Orvalo::IT::Properties *p = it->audioProperties();
  info.detailsKey = "it";
  JsonWriter d = detailsWriter(info);
  d.beginObject();
  d.member("version", p->version());
  d.member("compatible_version", p->compatibleVersion());
  d.member("length_in_patterns", p->lengthInPatterns());
  d.member("patterns", p->patternCount());
  d.member("instruments", p->instrumentCount());
  d.member("samples", p->sampleCount());
  d.member("stereo", p->stereo());
  d.member("flags", p->flags());
  // Says only whether the header marks a message as attached; the text itself is not part of the
  // details.
  d.member("song_message", (p->special() & Orvalo::IT::Properties::MessageAttached) != 0);
  d.member("global_volume", p->globalVolume());
  d.member("mix_volume", p->mixVolume());
  d.member("tempo", p->tempo());
  d.member("speed", p->bpmSpeed());
  d.member("panning_separation", p->panningSeparation());
  d.member("pitch_wheel_depth", p->pitchWheelDepth());
  d.endObject();
  // The line is for text output only.
  if(!info.wantsLine)
    return;
  // Built from the same getters as the members above, so the two forms agree; a new figure has to
  // be added to each separately.
  info.detailsLine = "IT module, " + std::to_string(p->channels()) + " channels, " +
                     std::to_string(p->patternCount()) + " patterns, " +
                     std::to_string(p->instrumentCount()) + " instruments, " +
                     std::to_string(p->sampleCount()) + " samples";
}

// Each module class needs an entry of its own, since formatOf() compares exact types and an entry
// for a common base class would not match. The four classes differ, so the order of registration
// has no effect on which entry is found.
const FormatRegistration modRegistration({ typeid(Orvalo::Mod::File), "MOD", &describeMod });
const FormatRegistration s3mRegistration({ typeid(Orvalo::S3M::File), "S3M", &describeS3M });
const FormatRegistration itRegistration({ typeid(Orvalo::IT::File), "IT", &describeIT });
const FormatRegistration xmRegistration({ typeid(Orvalo::XM::File), "XM", &describeXM });

} // namespace

} // namespace Tool
