/*
 * Finds fixtures, reads and writes whole files, and makes scratch copies for the tests. Both ways
 * to build a ScopedCopy create a fresh directory, note it in m_dir and then write the single file
 * m_path into it; the destructor takes them away in the opposite order.
 */
#include "support/testutil.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace TestUtil {

std::string dataPath(const std::string &relative)
{
  return std::string(ORVALO_TEST_DATA_DIR) + "/" + relative;
}

std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool writeFile(const std::string &path, const std::string &bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

static std::string makeTempDir()
{
  const char *base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orvalo-test-XXXXXX";
  // mkdtemp() replaces the X's in place, so it needs the string's own writable buffer; templ then
  // holds the real name.
  if(!mkdtemp(&templ[0]))
    throw std::runtime_error("cannot create a temporary directory");
  return templ;
}

ScopedCopy::ScopedCopy(const std::string &fixture, const std::string &newName)
{
  const std::string source = dataPath(fixture);
  // readFile() gives an empty string for a missing file, so without this probe a mistyped fixture
  // name would become an empty copy.
  std::ifstream probe(source, std::ios::binary);
  if(!probe)
    throw std::runtime_error("missing fixture: " + fixture);
  std::string name = newName;
  if(name.empty()) {
    const auto slash = fixture.find_last_of('/');
    name = slash == std::string::npos ? fixture : fixture.substr(slash + 1);
  }
  m_dir = makeTempDir();
  m_path = m_dir + "/" + name;
  if(!writeFile(m_path, readFile(source)))
    throw std::runtime_error("cannot copy fixture: " + fixture);
}

ScopedCopy ScopedCopy::fromBytes(const std::string &bytes, const std::string &name)
{
  ScopedCopy copy;
  copy.m_dir = makeTempDir();
  copy.m_path = copy.m_dir + "/" + name;
  if(!writeFile(copy.m_path, bytes))
    throw std::runtime_error("cannot write scratch file: " + name);
  return copy;
}

ScopedCopy::ScopedCopy(ScopedCopy &&other) noexcept :
  m_dir(std::move(other.m_dir)), m_path(std::move(other.m_path))
{
  // A moved-from string may still hold its text, and the source's destructor would then delete the
  // file the new object owns.
  other.m_dir.clear();
  other.m_path.clear();
}

ScopedCopy::~ScopedCopy()
{
  if(!m_path.empty())
    std::remove(m_path.c_str());
  // rmdir() takes only an empty directory, so the file has to go first.
  if(!m_dir.empty())
    rmdir(m_dir.c_str());
}

} // namespace TestUtil
