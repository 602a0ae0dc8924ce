#ifndef ORVALO_TESTS_TESTUTIL_H
#define ORVALO_TESTS_TESTUTIL_H

#include <string>

namespace TestUtil {

// Path of a committed fixture under tests/data, e.g. dataPath("mpeg/cbr.mp3").
std::string dataPath(const std::string &relative);

// Whole contents of a file, or an empty string when it cannot be read.
std::string readFile(const std::string &path);
bool writeFile(const std::string &path, const std::string &bytes);

// A scratch copy of a fixture (or of given bytes) in a fresh temporary
// directory, removed again when the object goes away.  The copy keeps the
// fixture's file name, so extension-based lookups see the same name.
class ScopedCopy
{
public:
  explicit ScopedCopy(const std::string &fixture, const std::string &newName = std::string());
  static ScopedCopy fromBytes(const std::string &bytes, const std::string &name);
  ScopedCopy(ScopedCopy &&other) noexcept;
  ScopedCopy(const ScopedCopy &) = delete;
  ScopedCopy &operator=(const ScopedCopy &) = delete;
  ~ScopedCopy();

  const std::string &path() const { return m_path; }
  const char *c_str() const { return m_path.c_str(); }
  std::string contents() const { return readFile(m_path); }

private:
  ScopedCopy() = default;
  std::string m_dir;
  std::string m_path;
};

} // namespace TestUtil

#endif
