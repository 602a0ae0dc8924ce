// Open arbitrary bytes as a tracker module and read everything it offers,
// then save an edited title and comment into the in-memory stream.  The
// first byte chooses the class (MOD, S3M, IT, XM); the rest is the file.
// Only crashes, hangs and sanitizer findings count.
#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/mod/it/itfile.h"
#include "orvalo/mod/modfile.h"
#include "orvalo/mod/s3m/s3mfile.h"
#include "orvalo/mod/xm/xmfile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace Orvalo;

namespace {

std::unique_ptr<File> open(unsigned char kind, IOStream *stream)
{
  switch(kind % 4) {
  case 1:
    return std::make_unique<S3M::File>(stream);
  case 2:
    return std::make_unique<IT::File>(stream);
  case 3:
    return std::make_unique<XM::File>(stream);
  default:
    return std::make_unique<Mod::File>(stream);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size < 1)
    return 0;
  const ByteVector bytes(reinterpret_cast<const char *>(data) + 1,
                         static_cast<unsigned int>(size - 1));
  ByteVectorStream stream(bytes);
  std::unique_ptr<File> file = open(data[0], &stream);
  file->properties();
  if(Tag *tag = file->tag()) {
    tag->title();
    tag->comment();
    if(AudioProperties *p = file->audioProperties()) {
      p->channels();
      p->lengthInMilliseconds();
    }
    tag->setTitle("fuzzed title");
    tag->setComment(tag->comment() + "\nline\nmore lines\r\nand more");
    file->save();
  }
  return 0;
}
