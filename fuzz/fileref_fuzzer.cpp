// FileRef on a memory stream.  The first byte picks the stream's name among
// the known extensions (or none), so the extension stage reaches every format
// class, and names that match nothing leave the choice to the content probes.
// The rest is the file: its tag and properties are read, a title is set and
// the file is saved, then read again from the saved bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzutil.h"
#include "orvalo/core/audioproperties.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/file.h"
#include "orvalo/core/propertymap.h"
#include "orvalo/core/tag.h"
#include "orvalo/fileref/fileref.h"

using namespace Orvalo;

namespace {

void readAll(const FileRef &ref)
{
  FuzzUtil::readTag(ref);
  ref.pictures();
  if(AudioProperties *properties = ref.audioProperties()) {
    properties->lengthInMilliseconds();
    properties->bitrate();
    properties->sampleRate();
    properties->channels();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if(size < 1 || size > (1U << 22))
    return 0;

  const std::string name = FuzzUtil::nameFor(data[0]);
  FuzzUtil::NamedStream stream(
      ByteVector(reinterpret_cast<const char *>(data) + 1, static_cast<unsigned int>(size - 1)),
      name);
  FileRef ref(&stream);
  readAll(ref);
  if(ref.isNull() || !ref.tag())
    return 0;

  ref.tag()->setTitle(String("fuzz"));
  if(ref.save()) {
    FuzzUtil::NamedStream saved(*stream.data(), name);
    readAll(FileRef(&saved));
  }
  return 0;
}
