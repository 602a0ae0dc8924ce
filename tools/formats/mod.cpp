// Tracker modules in the program: their header values for `show`.  The
// texts (title, names, tracker) are the property map's.
#include "tools/formats/format.h"

#include "orvalo/mod/modfile.h"
#include "orvalo/mod/modproperties.h"
#include "orvalo/mod/xm/xmfile.h"
#include "orvalo/mod/xm/xmproperties.h"

namespace Tool {

namespace {

void describeMod(Orvalo::File *file, FormatInfo &info)
{
  auto *mod = static_cast<Orvalo::Mod::File *>(file);
  info.tags.push_back("Module");
  const Orvalo::Mod::Properties *p = mod->audioProperties();
  info.detailsKey = "mod";
  nlohmann::ordered_json d;
  d["tracker"] = mod->tag()->trackerName().to8Bit(true);
  d["instruments"] = p->instrumentCount();
  d["length_in_patterns"] = p->lengthInPatterns();
  info.details = d;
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
  nlohmann::ordered_json d;
  d["version"] = p->version();
  d["length_in_patterns"] = p->lengthInPatterns();
  d["restart_position"] = p->restartPosition();
  d["patterns"] = p->patternCount();
  d["instruments"] = p->instrumentCount();
  d["samples"] = p->sampleCount();
  d["linear_frequencies"] = (p->flags() & Orvalo::XM::Properties::LinearFreqTable) != 0;
  d["tempo"] = p->tempo();
  d["bpm"] = p->bpmSpeed();
  info.details = d;
  info.detailsLine = "XM module, " + std::to_string(p->channels()) + " channels, " +
                     std::to_string(p->patternCount()) + " patterns, " +
                     std::to_string(p->instrumentCount()) + " instruments, " +
                     std::to_string(p->sampleCount()) + " samples";
}

const FormatRegistration modRegistration({ typeid(Orvalo::Mod::File), "MOD", &describeMod });
const FormatRegistration xmRegistration({ typeid(Orvalo::XM::File), "XM", &describeXM });

} // namespace

} // namespace Tool
