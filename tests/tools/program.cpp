/*
 * Runs the program under test as a child process and collects its exit status and output for the
 * other tests. main() stores the paths of the program and its libraries before any test starts;
 * run() and runWithTerminal() both go through runWith(), which redirects the child's streams,
 * waits for it and reads the results. A superuser's unprivileged runs use a copy of the program
 * that is prepared once and shared by later runs. Helpers split JSON lines, cut the tags off a
 * file and manage scratch directories.
 */
#include "program.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ToolTest {

namespace {

std::string programPath;
std::vector<std::string> libraryPaths;

// File modes do not bind the superuser, so its children that check them run
// as "nobody".  Such a child may not reach the build tree (a clone in a
// directory only root may enter): it runs its own copy of the program and of
// the libraries it loads from there, in a directory anyone may read.
struct Unprivileged
{
  // Used when the system has no "nobody" entry.
  uid_t uid = 65534;
  gid_t gid = 65534;
  // Belongs to the static object in unprivilegedRunner(), so the copy stays until the test process
  // exits.
  std::unique_ptr<TempDir> dir;
  std::string program;
  std::vector<std::string> environment;
  std::string noIdentity; // why the tests that need the child skip
  std::string problem;    // why such a child cannot run here
};

bool copyExecutable(const std::string &from, const std::string &to)
{
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec && chmod(to.c_str(), 0755) == 0;
}

// For a path without a slash, rfind() gives npos, and npos + 1 wraps to 0, so the whole path is
// returned.
std::string nameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

Unprivileged prepareUnprivileged()
{
  Unprivileged u;
  if(const passwd *nobody = getpwnam("nobody")) {
    u.uid = nobody->pw_uid;
    u.gid = nobody->pw_gid;
  }
  u.dir = std::make_unique<TempDir>();
  const std::string &dir = u.dir->path();
  u.program = *u.dir / nameOf(programPath);
  // The chain stops at the first failure. An empty path means that the scratch directory could not
  // be made.
  bool copied =
      !dir.empty() && chmod(dir.c_str(), 0755) == 0 && copyExecutable(programPath, u.program);
  for(const std::string &library : libraryPaths)
    copied = copied && copyExecutable(library, *u.dir / nameOf(library));
  if(!copied) {
    u.problem = "cannot copy the program for an unprivileged run into " + dir;
    return u;
  }

  // The old library path is left out, so that the child loads the copied libraries and not those
  // in a directory it may be unable to enter.
  for(char **e = environ; *e; ++e) {
    if(std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0)
      u.environment.push_back(*e);
  }
  u.environment.push_back("LD_LIBRARY_PATH=" + dir);

  // Whether this machine has an identity to drop to, and whether it reaches
  // the copy.
  const pid_t pid = fork();
  if(pid == 0) {
    // The group has to change first: after setuid() the process no longer has the right to change
    // it.
    if(setgid(u.gid) != 0 || setuid(u.uid) != 0)
      _exit(errno == EPERM ? 2 : 3);
    // access() checks the real user, which setuid() has changed too when called by the superuser.
    // Status 4 therefore means that the identity exists but cannot reach the copy.
    _exit(access(u.program.c_str(), X_OK) == 0 ? 0 : 4);
  }
  int status = 0;
  if(pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    u.problem = "cannot start a child process";
  else if(WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
    u.noIdentity = "no unprivileged identity on this machine: a superuser process cannot switch to "
                   "uid " +
                   std::to_string(u.uid) + ", and file modes do not bind the superuser";
  else if(WEXITSTATUS(status) != 0)
    u.problem = "uid " + std::to_string(u.uid) + " cannot reach " + u.program +
                "; set TMPDIR to a directory anyone may enter";
  return u;
}

const Unprivileged &unprivilegedRunner()
{
  // Prepared on the first call only, because it copies files and starts a child.
  static Unprivileged u = prepareUnprivileged();
  return u;
}

std::string readAndRemove(const std::string &path)
{
  const std::string s = TestUtil::readFile(path);
  std::remove(path.c_str());
  return s;
}

// Standard error without the library's own debug lines ("Orvalo: ...", in a
// build with ORVALO_DEBUG_MESSAGES), which say where a parser gave up and
// are not the program's messages.
std::string withoutDebugLines(const std::string &err)
{
  std::string out;
  std::string::size_type start = 0;
  while(start < err.size()) {
    auto end = err.find('\n', start);
    // end moves past the newline, so a kept line keeps its line break; a last line without one
    // runs to the end of the text.
    end = end == std::string::npos ? err.size() : end + 1;
    // The comparison is case-sensitive, so the program's own "orvalo: " messages stay.
    if(err.compare(start, 8, "Orvalo: ") != 0)
      out.append(err, start, end - start);
    start = end;
  }
  return out;
}

} // namespace

namespace {

Result runWith(const std::vector<std::string> &args, bool unprivileged, bool terminal)
{
  Result result;
  TempDir dir;
  const std::string outPath = dir / "out";
  const std::string errPath = dir / "err";

  // Only a superuser drops its privileges; anyone else is bound by file
  // modes already.
  const bool drop = unprivileged && geteuid() == 0;
  const Unprivileged *u = drop ? &unprivilegedRunner() : nullptr;
  // A test that can do without this run should ask whyNoUnprivilegedRun() first and skip; here it
  // counts as a failure.
  if(u && (!u->noIdentity.empty() || !u->problem.empty())) {
    ADD_FAILURE() << u->noIdentity << u->problem;
    return result;
  }

  std::vector<char *> argv;
  // The exec functions take non-const pointers but do not change the strings. The pointers lead
  // into args and the stored paths, which outlive the call.
  argv.push_back(const_cast<char *>(u ? u->program.c_str() : programPath.c_str()));
  for(const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char *> envp;
  if(u) {
    for(const std::string &e : u->environment)
      envp.push_back(const_cast<char *>(e.c_str()));
  }
  envp.push_back(nullptr);

  int master = -1;
  std::string slaveName;
  if(terminal) {
    // O_NOCTTY keeps this from becoming the controlling terminal of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if(master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master))
      return result;
    slaveName = ptsname(master);
  }

  const pid_t pid = fork();
  if(pid < 0)
    return result;
  if(pid == 0) {
    // The output files are opened before privileges are dropped. The scratch directory belongs to
    // the superuser alone, but descriptors that are already open keep working.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = terminal ? open(slaveName.c_str(), O_RDWR | O_NOCTTY)
                             : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // With an empty standard input the program cannot wait for someone to type.
    const int null = open("/dev/null", O_RDONLY);
    // 126 marks a failed setup and 127 a failed exec, apart from the program's own 0, 1 and 2.
    if(out < 0 || err < 0 || null < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(null, 0) < 0)
      _exit(126);
    if(u && (setgid(u->gid) != 0 || setuid(u->uid) != 0))
      _exit(126);
    if(u)
      execve(argv[0], argv.data(), envp.data());
    else
      execv(argv[0], argv.data());
    _exit(127);
  }
  if(terminal) {
    // Read until the child's end of the terminal closes (EIO).
    char buf[4096];
    ssize_t n;
    // This has to come before waitpid(): a child that fills the terminal's buffer blocks until
    // somebody reads, and would never exit.
    while((n = read(master, buf, sizeof buf)) > 0)
      result.err.append(buf, static_cast<size_t>(n));
    close(master);
  }
  int status = 0;
  // A child ended by a signal has no exit status, so result.status keeps its initial value.
  if(waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  result.out = readAndRemove(outPath);
  if(!terminal)
    result.err = readAndRemove(errPath);
  result.err = withoutDebugLines(result.err);
  return result;
}

} // namespace

Result run(const std::vector<std::string> &args, bool unprivileged)
{
  return runWith(args, unprivileged, false);
}

Result runWithTerminal(const std::vector<std::string> &args) { return runWith(args, false, true); }

// An empty string means that the test should go ahead. Only a missing identity is a reason to
// skip; other problems are left for run() to report as failures.
std::string whyNoUnprivilegedRun()
{
  return geteuid() == 0 ? unprivilegedRunner().noIdentity : std::string();
}

std::vector<nlohmann::json> jsonLines(const std::string &text)
{
  std::vector<nlohmann::json> values;
  std::string::size_type start = 0;
  while(start < text.size()) {
    auto end = text.find('\n', start);
    if(end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if(line.empty())
      continue;
    // With exceptions off, a bad line gives a discarded value. It is recorded as a failure but
    // still added, so the number of values matches the number of non-empty lines.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    values.push_back(j);
  }
  return values;
}

// Returns what lies between a leading ID3v2 tag and trailing APE and ID3v1 tags, so that tests can
// check that an edit left the audio alone.
std::string audioBytes(const std::string &file)
{
  std::string::size_type start = 0;
  std::string::size_type end = file.size();
  if(file.size() >= 10 && file.compare(0, 3, "ID3") == 0) {
    const auto b = [&](int i) {
      return static_cast<unsigned int>(static_cast<unsigned char>(file[i]));
    };
    // The size has seven bits in each byte and leaves out the ten-byte header. Size bytes 0, 0, 2,
    // 1 give 2 * 128 + 1 = 257, so the audio starts at 267.
    start = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    // This flag announces a ten-byte footer, which the size does not count either.
    if(b(5) & 0x10)
      start += 10;
  }
  // The ID3v1 tag is the last thing in the file and must be cut first, or the APE footer before it
  // would not be found at the end.
  if(end >= 128 && file.compare(end - 128, 3, "TAG") == 0)
    end -= 128;
  if(end >= 32 && file.compare(end - 32, 8, "APETAGEX") == 0) {
    const auto b = [&](std::string::size_type i) {
      return static_cast<unsigned int>(static_cast<unsigned char>(file[i]));
    };
    const auto footer = end - 32;
    // Little-endian, and counts the items and the footer but not the header. A size of 132 with a
    // header present makes 164 bytes to cut.
    const unsigned int size =
        b(footer + 12) | (b(footer + 13) << 8) | (b(footer + 14) << 16) | (b(footer + 15) << 24);
    const bool hasHeader = b(footer + 23) & 0x80;
    const unsigned long long whole = size + (hasHeader ? 32ULL : 0ULL);
    // A size larger than what is left gives 0, which leads to an empty result instead of wrapping
    // around.
    end = whole <= end ? end - whole : 0;
  }
  return start < end ? file.substr(start, end - start) : std::string();
}

// If the directory cannot be made, m_path stays empty, and the destructor then has nothing to
// remove.
TempDir::TempDir()
{
  const char *base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orvalo-tool-XXXXXX";
  if(mkdtemp(&templ[0]))
    m_path = templ;
}

TempDir::~TempDir()
{
  if(m_path.empty())
    return;
  std::error_code ec;
  // A test may have taken away the owner's rights to the directory, and remove_all() needs them.
  // Both calls report through ec, so that nothing is thrown from the destructor.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

} // namespace ToolTest

int main(int argc, char **argv)
{
  // Takes GoogleTest's own options out of argv, so that only the program and library paths are
  // left to count and store.
  testing::InitGoogleTest(&argc, argv);
  if(argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-OF-ORVALO [LIBRARY-IT-LOADS...] [gtest options]\n",
                 argv[0]);
    return 2;
  }
  ToolTest::programPath = argv[1];
  ToolTest::libraryPaths.assign(argv + 2, argv + argc);
  return RUN_ALL_TESTS();
}
