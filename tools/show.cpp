/*
 * Prints a report for each file, as JSON or as text, and carries on after a failure, which only
 * changes the final status.
 */
#include "tools/commands.h"
#include "tools/console.h"
#include "tools/fileinfo.h"

namespace Tool {

int runShow(const ShowOptions &options)
{
  int status = Success;
  bool first = true;
  for(const std::string &path : options.files) {
    OpenedFile file(path, false);
    if(!file.isOpen()) {
      Console::error(path, file.error());
      status = FileFailed;
      continue;
    }
    const int indent = options.json && options.pretty ? 2 : -1;
    const Report report = describe(path, file, indent, !options.json);
    if(options.json) {
      std::string json;
      writeJson(report, json, indent);
      Console::out(json);
    }
    else {
      std::string text = renderText(report);
      // The blank line separates text reports; files that failed to open do not clear first, so
      // they cause none.
      if(!first)
        text.insert(0, "\n");
      // Needs a non-empty text, as pop_back on an empty string is undefined.
      text.pop_back();
      Console::out(text);
    }
    if(!report.problem.empty()) {
      Console::error(path, report.problem);
      status = FileFailed;
    }
    first = false;
  }
  return status;
}

} // namespace Tool
