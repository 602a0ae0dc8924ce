#ifndef ORVALO_TOOLS_COMMANDS_H
#define ORVALO_TOOLS_COMMANDS_H

#include <string>
#include <vector>

namespace Tool {

// Each command returns the exit status (see Status in console.h).

struct ShowOptions
{
  std::vector<std::string> files;
  bool json = false;
  bool pretty = false;
};
int runShow(const ShowOptions &options);

struct ScanOptions
{
  std::vector<std::string> paths;
  bool all = false;
  // 0: defaultJobs().
  unsigned int jobs = 0;
};
int runScan(const ScanOptions &options);
// The processors this process may run on (its affinity mask), at least 1.
unsigned int defaultJobs();

struct SetOptions
{
  // Files followed by KEY=VALUE arguments, as given.
  std::vector<std::string> arguments;
  std::vector<std::string> add;
  std::vector<std::string> remove;
  bool clear = false;
  bool inPlace = false;
};
int runSet(const SetOptions &options);

struct PictureOptions
{
  std::string file;
  std::string extract;
  std::string add;
  bool remove = false;
  std::string type;
  std::string description;
  std::string mimeType;
  bool inPlace = false;
};
int runPicture(const PictureOptions &options);

} // namespace Tool

#endif
