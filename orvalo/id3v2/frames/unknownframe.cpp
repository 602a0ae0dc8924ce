#include "orvalo/id3v2/frames/unknownframe.h"

#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2frame_p.h"

namespace Orvalo {
namespace ID3v2 {

class UnknownFrame::UnknownFramePrivate : public PooledRecord
{
public:
  ByteVector fieldData;
  // For an encrypted body: the version whose layout its flag bytes follow,
  // and whether it holds all of them.
  unsigned int bodyVersion = 4;
  bool completeEncryptedBody = false;
};

UnknownFrame::UnknownFrame(const ByteVector &data) : Frame(data), d(new UnknownFramePrivate())
{
  setData(data);
}

UnknownFrame::UnknownFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new UnknownFramePrivate())
{
  parseFields(fieldData(data));
}

UnknownFrame::~UnknownFrame() { delete d; }

String UnknownFrame::toString() const { return String(); }

ByteVector UnknownFrame::data() const { return d->fieldData; }

PropertyMap UnknownFrame::asProperties() const
{
  PropertyMap m;
  m.unsupportedData().append("UNKNOWN/" + String(frameID(), String::Latin1));
  return m;
}

void UnknownFrame::parseFields(const ByteVector &data)
{
  d->fieldData = data;

  Header *h = header();
  d->completeEncryptedBody = false;
  if(h->encryption()) {
    d->bodyVersion = h->version();
    const FrameExtras::Extras extras =
        FrameExtras::read(data, d->bodyVersion, FrameExtras::flagsOf(h));
    d->completeEncryptedBody = d->bodyVersion >= 3 && extras.size <= data.size();
  }
  h->setKeepsEncryptedBody(d->completeEncryptedBody);
}

ByteVector UnknownFrame::renderFields() const
{
  const Header *h = header();
  if(!h->encryption())
    return d->fieldData;

  // An encrypted body whose flag bytes are cut off, or a version 2.2 header
  // (no flags), cannot carry it in a valid form; it is left out (the tag
  // does not write frames with empty bodies).
  if(!d->completeEncryptedBody || h->version() < 3)
    return ByteVector();

  if(h->version() == d->bodyVersion)
    return d->fieldData;

  // Versions 2.3 and 2.4 order the flag bytes differently.
  const FrameExtras::Flags flags = FrameExtras::flagsOf(h);
  const FrameExtras::Extras extras = FrameExtras::read(d->fieldData, d->bodyVersion, flags);
  return FrameExtras::render(extras, h->version(), flags) + d->fieldData.mid(extras.size);
}

} // namespace ID3v2
} // namespace Orvalo
