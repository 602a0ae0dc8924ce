#include "orvalo/core/audioproperties.h"

namespace Orvalo {

AudioProperties::AudioProperties(ReadStyle) {}

AudioProperties::~AudioProperties() = default;

int AudioProperties::lengthInSeconds() const { return 0; }

int AudioProperties::lengthInMilliseconds() const { return 0; }

} // namespace Orvalo
