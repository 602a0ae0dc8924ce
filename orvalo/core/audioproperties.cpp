/*
 * Base defaults for the formats' audio properties: both lengths are 0 unless a subclass overrides
 * them, and objects take their memory from the pooled allocator.
 */
#include "orvalo/core/audioproperties.h"

#include "orvalo/core/poolallocator.h"

namespace Orvalo {

AudioProperties::AudioProperties(ReadStyle) {}

AudioProperties::~AudioProperties() = default;

int AudioProperties::lengthInSeconds() const { return 0; }

int AudioProperties::lengthInMilliseconds() const { return 0; }

void *AudioProperties::operator new(std::size_t size) { return allocatePooled(size); }

void AudioProperties::operator delete(void *block, std::size_t size) noexcept
{
  // The block goes back with its size, which the virtual destructor makes that of the object's
  // real class even when deletion goes through a base pointer.
  releasePooled(block, size);
}

} // namespace Orvalo
