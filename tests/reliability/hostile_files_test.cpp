// Every committed fixture, damaged the ways broken files and hostile writers
// damage them: cut short at the ends of its structures and at random points,
// with size fields set to 0, to one past the file and to 0xFFFFFFFF, and with
// header bytes flipped.  Each must open without crash or hang, and whatever
// text it reports that the fixture stores literally must still be in the
// damaged bytes: a cut tag reports nothing from behind the cut.  A save of
// an edit, where the file allows one, must store the edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/testutil.h"
#include "tests/reliability/layouts/layout.h"
#include "tests/reliability/reliabilityutil.h"
#include "tests/reliability/watchdog.h"

using namespace Orvalo;
using Layouts::Field;
using Layouts::SizeField;

namespace {

struct Damage
{
  std::string what;
  std::string bytes;
};

void putField(std::string &b, const SizeField &f, unsigned long long value)
{
  const unsigned int v = value > 0xffffffffULL ? 0xffffffffU : static_cast<unsigned int>(value);
  switch(f.kind) {
  case Field::BigEndian24:
    b.replace(f.offset, 3, TestUtil::be24(std::min(v, 0xffffffU)));
    break;
  case Field::BigEndian32:
    b.replace(f.offset, 4, TestUtil::be32(v));
    break;
  case Field::LittleEndian32:
    b.replace(f.offset, 4, TestUtil::le32(v));
    break;
  case Field::Synchsafe32:
    // All ones stays raw: not synch-safe, which readers must survive too.
    if(v == 0xffffffffU) {
      b.replace(f.offset, 4, 4, '\xff');
      break;
    }
    b.replace(f.offset, 4, TestUtil::synchSafe(std::min(v, 0x0fffffffU)));
    break;
  }
}

std::vector<Damage> damage(const std::string &b, unsigned int seed)
{
  std::vector<Damage> out = { { "as committed", b } };
  const Layouts::Layout layout = Layouts::scan(b);

  std::vector<std::pair<size_t, std::string>> cuts = layout.boundaries;
  cuts.push_back({ 1, "first byte" });
  cuts.push_back({ b.size() - 1, "last byte missing" });
  std::mt19937 random(seed);
  for(int i = 0; i < 8; ++i)
    cuts.push_back({ random() % b.size(), "random point" });
  for(const auto &cut : cuts) {
    if(cut.first > 0 && cut.first < b.size())
      out.push_back({ "cut at " + std::to_string(cut.first) + " (" + cut.second + ")",
                      b.substr(0, cut.first) });
  }

  for(const SizeField &f : layout.sizeFields) {
    if(f.offset + 4 > b.size())
      continue;
    for(unsigned long long value :
        { 0ULL, static_cast<unsigned long long>(b.size()) + 1, 0xffffffffULL }) {
      std::string d = b;
      putField(d, f, value);
      out.push_back(
          { f.label + " at " + std::to_string(f.offset) + " set to " + std::to_string(value), d });
    }
  }

  for(const auto &h : layout.headers) {
    for(size_t i = h.first; i < h.first + h.second && i < b.size(); ++i) {
      std::string d = b;
      d[i] = static_cast<char>(d[i] ^ 0xff);
      out.push_back({ "byte " + std::to_string(i) + " flipped", d });
    }
  }
  for(int i = 0; i < 8; ++i) {
    std::string d = b;
    const size_t at = random() % b.size();
    d[at] = static_cast<char>(d[at] ^ (1 << (random() % 8)));
    out.push_back({ "bit flipped at " + std::to_string(at), d });
  }
  return out;
}

// The committed audio and tag fixtures; the scripts that made them are no
// input to a reader.
std::vector<std::string> fixtures()
{
  std::vector<std::string> files;
  const std::filesystem::path root(TestUtil::dataPath(""));
  for(const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
    if(!entry.is_regular_file())
      continue;
    const std::string ext = entry.path().extension().string();
    if(ext == ".sh" || ext == ".py" || ext == ".txt" || ext == ".md")
      continue;
    files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A value of the undamaged file that the file stores as plain text must
// still be somewhere in the damaged bytes when the damaged file reports it.
std::vector<std::string> invented(const Reliability::Reading &reading, const std::string &original,
                                  const std::string &damaged)
{
  std::vector<std::string> wrong;
  for(const String &value : reading.values) {
    if(Reliability::storedLiterally(original, value) &&
       !Reliability::storedLiterally(damaged, value))
      wrong.push_back(value.to8Bit(true));
  }
  return wrong;
}

TEST(HostileFiles, damagedFixturesOpenAndReportOnlyWhatTheBytesHold)
{
  const std::vector<std::string> files = fixtures();
  ASSERT_FALSE(files.empty());
  Reliability::Watchdog watchdog;
  unsigned int seed = 1;
  size_t cases = 0;
  size_t opened = 0;
  for(const std::string &fixture : files) {
    const std::string original = TestUtil::readFile(TestUtil::dataPath(fixture));
    if(original.size() < 2)
      continue;
    for(const Damage &d : damage(original, seed++)) {
      const std::string what = fixture + ": " + d.what;
      watchdog.start(what);
      const Reliability::Reading reading = Reliability::readThrough(d.bytes, fixture, true);
      watchdog.stop();
      ++cases;
      opened += reading.opened ? 1 : 0;
      const std::vector<std::string> wrong = invented(reading, original, d.bytes);
      EXPECT_TRUE(wrong.empty()) << what << " reports \"" << (wrong.empty() ? "" : wrong.front())
                                 << "\", which is not in its bytes";
      // A save reported as done must have stored the edit.
      EXPECT_TRUE(!reading.saved || reading.savedTitleReadBack)
          << what << ": saved title not read back";
    }
  }
  // The scan must find structures to damage, and most damaged files must
  // still open, or the table tests little.
  EXPECT_GT(cases, files.size() * 20);
  EXPECT_GT(opened, cases / 2);
}

} // namespace
