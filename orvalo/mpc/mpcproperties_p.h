#ifndef ORVALO_MPCPROPERTIES_P_H
#define ORVALO_MPCPROPERTIES_P_H

namespace Orvalo {

class File;

namespace MPC {

// What MPC::File found for its properties: where the Musepack stream starts
// (behind a leading ID3v2 tag) and how long it is (up to the end tags).
struct PropertiesInput
{
  Orvalo::File *stream = nullptr;
  long long start = 0;
  long long streamLength = 0;
};

} // namespace MPC
} // namespace Orvalo

#endif
