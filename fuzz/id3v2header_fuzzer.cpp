// Parses an ID3v2 header, footer and extended header from the input, and
// skips a leading tag the way the content probes do.
#include <cstddef>
#include <cstdint>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/tagutils_p.h"
#include "orvalo/id3v2/id3v2extendedheader.h"
#include "orvalo/id3v2/id3v2footer.h"
#include "orvalo/id3v2/id3v2header.h"

using namespace Orvalo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const ByteVector input(reinterpret_cast<const char *>(data), static_cast<unsigned int>(size));

  ID3v2::Header header(input);
  const unsigned int version = header.majorVersion();
  if(header.extendedHeader()) {
    ID3v2::ExtendedHeader extended;
    extended.setData(input.mid(ID3v2::Header::size()), version);
    extended.size();
  }
  header.completeTagSize();

  ID3v2::Footer footer;
  const ByteVector rendered = header.render();
  if(rendered.size() != ID3v2::Header::size() || footer.render(&header).size() != rendered.size())
    __builtin_trap();

  // The rendered header parses back to the same size and version.
  const ID3v2::Header reparsed(rendered);
  if(reparsed.tagSize() != (header.tagSize() & 0x0FFFFFFF) ||
     reparsed.majorVersion() != (header.majorVersion() & 0xFF))
    __builtin_trap();

  ByteVectorStream stream(input);
  long start = -1;
  Utils::readHeader(&stream, 1024, true, &start);
  if(start < 0 || stream.tell() != 0)
    __builtin_trap();
  return 0;
}
