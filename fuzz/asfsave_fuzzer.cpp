// Open arbitrary bytes as an ASF file, set the title and attributes that go
// to each of the three attribute objects, save twice through one object,
// clear the tag and save again, and read the result after each step.  A save
// that reports success must leave a valid file whose title reads back, whose
// header states its size truly, and whose bytes behind the header (the data
// packets and any index) are unchanged.  Anything else aborts.
#include "orvalo/asf/asffile.h"
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "tests/asf/asftestutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Orvalo;

namespace {

void check(const std::string &before, const ByteVector &after, const String &title)
{
  const std::string saved = AsfTest::str(after);
  if(AsfTest::headerSize(saved) > saved.size() ||
     AsfTest::behindHeader(saved) != AsfTest::behindHeader(before))
    abort();
  ByteVectorStream reread(after);
  ASF::File file(&reread);
  if(!file.isValid() || file.tag()->title() != title)
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector bytes(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));
  const std::string before = AsfTest::str(bytes);

  ByteVectorStream stream(bytes);
  ASF::File file(&stream);
  if(!file.isValid())
    return 0;

  // The size decides how far the header grows, so seeds cover fitting into
  // the padding and moving the data packets.
  const String title(std::string(1 + size % 700, 't'));
  file.tag()->setTitle(title);
  ASF::Attribute streamed(7u);
  streamed.setStream(1);
  file.tag()->setAttribute("Fuzz/Streamed", streamed);
  file.tag()->setAttribute("Fuzz/Id", ASF::Attribute::fromGuid(ByteVector(16, 'g')));
  if(file.save())
    check(before, *stream.data(), title);

  file.tag()->setTitle("second");
  if(file.save())
    check(before, *stream.data(), "second");

  file.tag()->attributeListMap().clear();
  file.tag()->setTitle(String());
  if(file.save())
    check(before, *stream.data(), String());
  return 0;
}
