#ifndef ORVALO_APEPROPERTIES_P_H
#define ORVALO_APEPROPERTIES_P_H

namespace Orvalo {

class File;

namespace APE {

// What APE::File found for its properties: where the audio starts (behind
// a leading ID3v2 tag) and how long it is (up to the end tags).
struct PropertiesInput
{
  Orvalo::File *stream = nullptr;
  long long start = 0;
  long long streamLength = 0;
};

} // namespace APE
} // namespace Orvalo

#endif
