// Tracker modules in the program: their header values for `show`.  The
// texts (title, names, tracker) are the property map's.
#include "tools/formats/format.h"

#include "orvalo/mod/modfile.h"
#include "orvalo/mod/modproperties.h"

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

const FormatRegistration modRegistration({ typeid(Orvalo::Mod::File), "MOD", &describeMod });

} // namespace

} // namespace Tool
