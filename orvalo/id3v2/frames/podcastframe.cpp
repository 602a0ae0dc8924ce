/*
 * Carries the content of a "PCST" frame as uninterpreted bytes, so what was read is written back
 * unchanged.
 */
#include "orvalo/id3v2/frames/podcastframe.h"

#include "orvalo/core/recordpool_p.h"

using namespace Orvalo;
using namespace ID3v2;

class PodcastFrame::PodcastFramePrivate : public PooledRecord
{
public:
  // A newly created frame renders these four zero bytes; parsing replaces them, whatever the
  // length of the input.
  ByteVector fieldData = ByteVector(4, '\0');
};

PodcastFrame::PodcastFrame() : Frame("PCST"), d(new PodcastFramePrivate) {}

PodcastFrame::PodcastFrame(const ByteVector &data) : Frame(data), d(new PodcastFramePrivate)
{
  setData(data);
}

PodcastFrame::PodcastFrame(const ByteVector &data, Header *h) : Frame(h), d(new PodcastFramePrivate)
{
  parseFields(fieldData(data));
}

PodcastFrame::~PodcastFrame() { delete d; }

String PodcastFrame::toString() const { return String(); }

PropertyMap PodcastFrame::asProperties() const
{
  PropertyMap map;
  // The key alone carries the information, so its value list stays empty.
  map.insert("PODCAST", StringList());
  return map;
}

void PodcastFrame::parseFields(const ByteVector &data) { d->fieldData = data; }

ByteVector PodcastFrame::renderFields() const { return d->fieldData; }
