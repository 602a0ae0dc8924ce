#ifndef ORVALO_OGGPROPERTIES_P_H
#define ORVALO_OGGPROPERTIES_P_H

#include <climits>

namespace Orvalo {
namespace Ogg {

// Rounds a non-negative value; figures from a damaged header can exceed an int.
inline int roundToInt(double value)
{
  const double rounded = value + 0.5;
  if(rounded >= static_cast<double>(INT_MAX))
    return INT_MAX;
  return rounded > 0 ? static_cast<int>(rounded) : 0;
}

struct StreamLength
{
  int milliseconds = 0;
  int bitrate = 0;
};

// Length and average bitrate of a stream from the granule positions of its
// first and last page (samples at the given rate, less what the codec skips
// at the start) and the bytes of its audio packets.  Unknown or negative
// positions give nothing.
inline StreamLength streamLength(long long firstGranule, long long lastGranule, int rate,
                                 long long streamBytes, long long skipped = 0)
{
  StreamLength result;
  if(firstGranule < 0 || lastGranule < 0 || rate <= 0)
    return result;
  const long long frames = lastGranule - skipped - firstGranule;
  if(frames <= 0)
    return result;
  const double length = static_cast<double>(frames) * 1000.0 / rate;
  result.milliseconds = roundToInt(length);
  if(streamBytes > 0)
    result.bitrate = roundToInt(static_cast<double>(streamBytes) * 8.0 / length);
  return result;
}

} // namespace Ogg
} // namespace Orvalo

#endif
