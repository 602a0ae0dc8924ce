// Where the structures of a fixture lie, for the hostile-files test to cut,
// resize and flip.  Each format and tag kind has one file here that scans for
// its own structures and registers the scan; the test knows no format.
#ifndef ORVALO_TESTS_RELIABILITY_LAYOUT_H
#define ORVALO_TESTS_RELIABILITY_LAYOUT_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Layouts {

enum class Field {
  BigEndian24,
  BigEndian32,
  LittleEndian32,
  Synchsafe32
};

struct SizeField
{
  size_t offset;
  Field kind;
  std::string label;
};

struct Layout
{
  std::vector<std::pair<size_t, std::string>> boundaries;
  std::vector<SizeField> sizeFields;
  std::vector<std::pair<size_t, size_t>> headers; // offset, length
  // Where the audio begins: behind the tags at the start of the file.
  size_t audioStart = 0;
};

// Tag scans run first, so that audio scans know where the audio starts.
enum class Stage {
  Tags,
  Audio
};

struct LayoutScanner
{
  const char *name;
  Stage stage;
  void (*scan)(const std::string &bytes, Layout &layout);
};

struct LayoutRegistration
{
  explicit LayoutRegistration(const LayoutScanner &scanner);
};

// Every registered scan over \a bytes: tags first, then audio.
Layout scan(const std::string &bytes);

} // namespace Layouts

#endif
