// orvalo: inspect, scan and edit the tags of audio files.

#include "tools/commands.h"
#include "tools/console.h"
#include "tools/pictures.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <new>
#include <string>

// Declares the command line, parses it and runs the one subcommand that was named. The parser
// holds references to the fields of the option structs and fills them in parse(), so each struct
// has to be declared before its options and outlive that call, and its fields mean nothing before
// it. Parsing and running have separate try blocks because their failures end in different exit
// statuses: BadUsage for the first, FileFailed for the second.
int main(int argc, char **argv)
{
  using namespace Tool;

  CLI::App app("Reads and edits the tags and audio properties of audio files.", "orvalo");
  app.set_version_flag("--version", "orvalo " ORVALO_TOOL_VERSION);
  // A call without a subcommand is thus a parse error, and the dispatch at the end can count on
  // one being set.
  app.require_subcommand(1);
  app.footer("Exit status: 0 on success, 1 when some file failed, 2 on bad usage.");

  ShowOptions show;
  CLI::App *showCmd = app.add_subcommand(
      "show", "Print format, audio properties, every tag property and the pictures of each file.");
  showCmd->add_option("FILE", show.files, "Audio files")->required();
  showCmd->add_flag("--json", show.json, "One JSON object per file, one per line");
  // Giving --pretty without --json is refused as bad usage, not ignored.
  showCmd->add_flag("--pretty", show.pretty, "Indent the JSON")->needs("--json");

  ScanOptions scan;
  CLI::App *scanCmd = app.add_subcommand(
      "scan", "Walk directories and print one JSON object per line for every supported file.");
  scanCmd->add_option("DIR", scan.paths, "Directories (or files) to scan")->required();
  scanCmd->add_flag("--all", scan.all,
                    "Also list the files that do not open, with the reason under \"error\"");
  // The range check applies to a number the user gives, so "-j 0" ends as bad usage before any
  // scan starts.
  scanCmd
      ->add_option("-j,--jobs", scan.jobs,
                   "Number of files scanned at once (default: the processors this process may "
                   "run on, " +
                       std::to_string(defaultJobs()) + " here)")
      ->check(CLI::Range(1u, 256u));

  const char *const inPlaceHelp =
      "Write into the file where it lies, as the library does by default. Without it a save "
      "that changes the file's size writes a new file beside it and renames it over, so that "
      "a killed save or a full disk never leaves a damaged file";

  SetOptions set;
  CLI::App *setCmd = app.add_subcommand(
      "set", "Change tag properties and save. KEY=VALUE replaces a key (repeat it for several "
             "values; an empty VALUE removes the key).");
  // Files and assignments are both positional, so the parser gathers them in one list in the order
  // given; they are not told apart here.
  setCmd->add_option("ARGS", set.arguments, "FILE... followed by KEY=VALUE...")->required();
  // An option bound to a list would otherwise go on taking the arguments that follow, and "--add
  // KEY=VALUE song.mp3" would swallow the file name. With this each --add or --remove takes one
  // argument and is repeated for more.
  setCmd->add_option("--add", set.add, "Append a value to a key (KEY=VALUE)")
      ->allow_extra_args(false);
  setCmd->add_option("--remove", set.remove, "Remove a key")->allow_extra_args(false);
  setCmd->add_flag("--clear", set.clear, "Remove every property first");
  setCmd->add_flag("--in-place", set.inPlace, inPlaceHelp);

  PictureOptions picture;
  CLI::App *pictureCmd = app.add_subcommand(
      "picture", "Extract, add or remove embedded pictures (formats with pictures only).");
  pictureCmd->add_option("FILE", picture.file, "Audio file")->required();
  CLI::Option *extract =
      pictureCmd->add_option("--extract", picture.extract,
                             "Write a picture to OUT (- for standard output): the one of "
                             "--type, else the front cover, else the first");
  CLI::Option *add = pictureCmd->add_option("--add", picture.add,
                                            "Embed IMAGE, replacing the pictures of the same type");
  CLI::Option *remove = pictureCmd->add_flag("--remove", picture.remove,
                                             "Remove the pictures of --type, or all of them");
  // These two lines cover all three pairs, so at most one of the actions can be given. None of
  // them is required by the parser.
  extract->excludes(add)->excludes(remove);
  add->excludes(remove);
  pictureCmd->add_option("--type", picture.type,
                         "Picture type (default front): " + pictureTypeNames() + ", or 0..255");
  pictureCmd->add_option("--description", picture.description, "Description of an added picture")
      ->needs(add);
  pictureCmd
      ->add_option("--mime", picture.mimeType,
                   "MIME type of an added picture (default: from its first bytes)")
      ->needs(add);
  pictureCmd->add_flag("--in-place", picture.inPlace, inPlaceHelp);

  try {
    app.parse(argc, argv);
  }
  catch(const CLI::ParseError &e) {
    // --help and --version exit with 0; every real parse error with 2.
    return app.exit(e) == 0 ? Success : BadUsage;
  }

  try {
    // A subcommand converts to true once the parser has met it on the command line.
    if(*showCmd)
      return runShow(show);
    if(*scanCmd)
      return runScan(scan);
    if(*setCmd)
      return runSet(set);
    if(*pictureCmd)
      return runPicture(picture);
  }
  catch(const std::bad_alloc &) {
    // This handler has to stand before the one for std::exception, which is a base of
    // std::bad_alloc and would catch it first.
    Console::error("out of memory");
  }
  catch(const std::exception &e) {
    Console::error(e.what());
  }
  // Reached after either handler has printed its message; a command that returns normally has
  // already given its own status.
  return FileFailed;
}
