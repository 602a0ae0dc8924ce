#ifndef ORVALO_PODCASTFRAME_H
#define ORVALO_PODCASTFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! The podcast marker ("PCST"), normally four zero bytes; its presence marks
//! the file as a podcast.  Maps to the property "PODCAST" without values.
class ORVALO_EXPORT PodcastFrame : public Frame
{
  friend class FrameFactory;

public:
  //! A "PCST" frame, which marks the file as a podcast episode.
  PodcastFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit PodcastFrame(const ByteVector &data);
  ~PodcastFrame() override;

  //! Empty.
  String toString() const override;

  PropertyMap asProperties() const override;

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  PodcastFrame(const ByteVector &data, Header *h);

private:
  class PodcastFramePrivate;
  PodcastFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
