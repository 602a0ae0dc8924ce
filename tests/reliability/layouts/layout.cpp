#include "tests/reliability/layouts/layout.h"

#include <algorithm>
#include <cstring>

namespace Layouts {

namespace {

std::vector<LayoutScanner> &registry()
{
  static std::vector<LayoutScanner> scanners;
  return scanners;
}

} // namespace

LayoutRegistration::LayoutRegistration(const LayoutScanner &scanner)
{
  registry().push_back(scanner);
}

Layout scan(const std::string &bytes)
{
  // Registration order is that of static initialisation; the scan order is
  // fixed here.
  std::vector<LayoutScanner> scanners = registry();
  std::sort(scanners.begin(), scanners.end(), [](const LayoutScanner &a, const LayoutScanner &b) {
    return a.stage != b.stage ? a.stage < b.stage : std::strcmp(a.name, b.name) < 0;
  });
  Layout layout;
  for(const LayoutScanner &scanner : scanners)
    scanner.scan(bytes, layout);
  return layout;
}

} // namespace Layouts
