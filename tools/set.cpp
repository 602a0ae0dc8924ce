#include "tools/commands.h"
#include "tools/console.h"
#include "tools/fileinfo.h"
#include "tools/formats.h"
#include "tools/text.h"

#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"

#include <sys/stat.h>

namespace Tool {

namespace {

struct Assignment
{
  Orvalo::String key;
  Orvalo::String value;
};

// KEY=VALUE with a non-empty key, both valid UTF-8.
bool parseAssignment(const std::string &text, Assignment &result)
{
  const auto eq = text.find('=');
  if(eq == std::string::npos || eq == 0)
    return false;
  const std::string key = text.substr(0, eq);
  const std::string value = text.substr(eq + 1);
  result.key = fromUtf8(key);
  result.value = fromUtf8(value);
  return !result.key.isEmpty() && (value.empty() || !result.value.isEmpty());
}

bool exists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The edits of one `set` command, applied in this order to each file's map:
// --clear, --remove, KEY=VALUE (replaces the key; several give several
// values; an empty value removes it), --add (appends).
struct Edits
{
  bool clear = false;
  Orvalo::StringList remove;
  Orvalo::PropertyMap assign;
  Orvalo::PropertyMap add;

  Orvalo::PropertyMap apply(const Orvalo::PropertyMap &current) const
  {
    Orvalo::PropertyMap map = current;
    if(clear) {
      const Orvalo::PropertyMap keys = map;
      for(const auto &entry : keys)
        map.erase(entry.first);
    }
    for(const Orvalo::String &key : remove)
      map.erase(key);
    for(const auto &entry : assign) {
      Orvalo::StringList values;
      for(const Orvalo::String &v : entry.second) {
        if(!v.isEmpty())
          values.append(v);
      }
      if(values.isEmpty())
        map.erase(entry.first);
      else
        map.replace(entry.first, values);
    }
    for(const auto &entry : add)
      map.insert(entry.first, entry.second);
    return map;
  }
};

int usage(const std::string &message)
{
  Console::error(message);
  Console::error("run 'orvalo set --help' for the usage");
  return BadUsage;
}

} // namespace

int runSet(const SetOptions &options)
{
  // Files come first; the first argument that holds '=' and names no
  // existing file starts the KEY=VALUE list.
  std::vector<std::string> files;
  Edits edits;
  edits.clear = options.clear;
  bool inAssignments = false;
  for(const std::string &arg : options.arguments) {
    if(!inAssignments && (arg.find('=') == std::string::npos || exists(arg))) {
      files.push_back(arg);
      continue;
    }
    inAssignments = true;
    Assignment a;
    if(!parseAssignment(arg, a))
      return usage("not KEY=VALUE in UTF-8: " + printable(arg));
    edits.assign[a.key].append(a.value);
  }
  for(const std::string &arg : options.add) {
    Assignment a;
    if(!parseAssignment(arg, a) || a.value.isEmpty())
      return usage("--add wants KEY=VALUE with a value: " + printable(arg));
    edits.add.insert(a.key, Orvalo::StringList(a.value));
  }
  for(const std::string &key : options.remove) {
    const Orvalo::String k = fromUtf8(key);
    if(k.isEmpty())
      return usage("--remove wants a key: " + printable(key));
    edits.remove.append(k);
  }
  if(files.empty())
    return usage("no file given");
  if(!edits.clear && edits.remove.isEmpty() && edits.assign.isEmpty() && edits.add.isEmpty())
    return usage("nothing to change: give KEY=VALUE, --add, --remove or --clear");

  int status = Success;
  for(const std::string &path : files) {
    OpenedFile file(path, true);
    if(!file.isOpen()) {
      Console::error(path, file.error());
      status = FileFailed;
      continue;
    }
    if(file.file()->readOnly()) {
      Console::error(path, "read-only file, not changed");
      status = FileFailed;
      continue;
    }
    const Orvalo::PropertyMap current = file.ref().properties();
    const Orvalo::PropertyMap wanted = edits.apply(current);
    if(wanted == current)
      continue;
    const Orvalo::PropertyMap rejected = storeProperties(file.ref(), wanted);
    std::string failure;
    if(!saveFile(file, options.inPlace, failure)) {
      Console::error(path, failure);
      status = FileFailed;
      continue;
    }
    std::vector<std::string> problems;
    for(const auto &entry : rejected) {
      for(const Orvalo::String &value : entry.second)
        problems.push_back("not stored by this format: " + utf8(entry.first) + "=" + utf8(value));
    }
    // What the file shows now: a key taken but read back otherwise (a value
    // the format keeps in its own form), or one left in a tag the format
    // does not change, did not come out as asked either.
    const Orvalo::PropertyMap shown = file.ref().properties();
    for(const auto &entry : wanted) {
      const Orvalo::StringList now = shown.value(entry.first);
      if(!rejected.contains(entry.first) && now != entry.second)
        problems.push_back("stored differently: " + utf8(entry.first) + "=" +
                           utf8(now.toString(", ")));
    }
    for(const auto &entry : shown) {
      if(!wanted.contains(entry.first))
        problems.push_back("still holds " + utf8(entry.first) + "=" +
                           utf8(entry.second.toString(", ")));
    }
    for(const std::string &problem : problems)
      Console::error(path, printable(problem));
    if(!problems.empty())
      status = FileFailed;
  }
  return status;
}

} // namespace Tool
