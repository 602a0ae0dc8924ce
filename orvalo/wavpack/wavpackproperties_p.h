#ifndef ORVALO_WAVPACKPROPERTIES_P_H
#define ORVALO_WAVPACKPROPERTIES_P_H

namespace Orvalo {

class File;

namespace WavPack {

// What WavPack::File found for its properties: the stream whose blocks
// start at 0, and where they end (in front of the end tags).
struct PropertiesInput
{
  Orvalo::File *stream = nullptr;
  long long streamLength = 0;
};

} // namespace WavPack
} // namespace Orvalo

#endif
