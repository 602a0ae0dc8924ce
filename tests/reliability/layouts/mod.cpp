// Tracker modules (MOD with an identifier, S3M, IT, XM): the fixed headers,
// the tables of counts and offsets, and the headers those offsets reach.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

bool isModIdentifier(const std::string &id)
{
  return id == "M.K." || id == "M!K!" || id == "M&K!" || id == "N.T." || id == "CD81" ||
         id == "OKTA" || id.compare(0, 3, "FLT") == 0 || id.compare(0, 3, "TDZ") == 0 ||
         id.compare(1, 3, "CHN") == 0 || id.compare(2, 2, "CH") == 0 || id.compare(2, 2, "CN") == 0;
}

void scanMod(const std::string &b, Layout &l)
{
  if(b.size() < 1084 || !isModIdentifier(b.substr(1080, 4)))
    return;
  l.headers.push_back({ 0, 1084 });
  l.boundaries.push_back({ 20, "MOD title end" });
  l.boundaries.push_back({ 20 + 30 * 16, "MOD instrument record 16" });
  l.boundaries.push_back({ 950, "MOD song length" });
  l.boundaries.push_back({ 1080, "MOD identifier" });
  l.boundaries.push_back({ 1084, "MOD header end" });
}

const LayoutRegistration modRegistration({ "MOD", Stage::Audio, &scanMod });

} // namespace
} // namespace Layouts
