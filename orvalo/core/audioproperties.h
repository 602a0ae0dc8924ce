#ifndef ORVALO_AUDIOPROPERTIES_H
#define ORVALO_AUDIOPROPERTIES_H

#include <cstddef>

#include "orvalo/core/export.h"

namespace Orvalo {

//! The interface of every format's audio properties.  Lengths are kept in
//! milliseconds by the formats; length() gives whole seconds.
class ORVALO_EXPORT AudioProperties
{
public:
  //! Passed on from the file to the properties reader.  No reader varies its
  //! work by it.
  enum ReadStyle {
    Fast = 0,
    Average = 1,
    Accurate = 2
  };

  virtual ~AudioProperties();

  //! Whole seconds.
  virtual int length() const = 0;
  //! Kilobits per second.
  virtual int bitrate() const = 0;
  //! Hertz.
  virtual int sampleRate() const = 0;
  //! The number of channels.
  virtual int channels() const = 0;

  //! 0 here; formats with a known duration override both.
  virtual int lengthInSeconds() const;
  //! The length in milliseconds; 0 here.
  virtual int lengthInMilliseconds() const;

  //! Properties come from the per-thread block pool: a scan makes and drops
  //! one for every file.
  static void *operator new(std::size_t size);
  //! Gives back a block from operator new.
  static void operator delete(void *block, std::size_t size) noexcept;

protected:
  //! For the formats' properties classes; no reader varies its work by \a style.
  explicit AudioProperties(ReadStyle style);

private:
  AudioProperties(const AudioProperties &) = delete;
  AudioProperties &operator=(const AudioProperties &) = delete;
};

} // namespace Orvalo

#endif
