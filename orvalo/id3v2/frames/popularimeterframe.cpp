/*
 * Holds one user's rating and play counter for a "POPM" frame and converts them to and from its
 * field bytes. Rating and counter are optional when read but are both written by renderFields, so
 * a short frame can grow when it is rendered again.
 */
#include "orvalo/id3v2/frames/popularimeterframe.h"

#include "orvalo/core/recordpool_p.h"

#include <string>

using namespace Orvalo;
using namespace ID3v2;

class PopularimeterFrame::PopularimeterFramePrivate : public PooledRecord
{
public:
  String email;
  int rating = 0;
  unsigned int counter = 0;
};

PopularimeterFrame::PopularimeterFrame() : Frame("POPM"), d(new PopularimeterFramePrivate) {}

PopularimeterFrame::PopularimeterFrame(const ByteVector &data) :
  Frame(data), d(new PopularimeterFramePrivate)
{
  setData(data);
}

PopularimeterFrame::PopularimeterFrame(const ByteVector &data, Header *h) :
  Frame(h), d(new PopularimeterFramePrivate)
{
  parseFields(fieldData(data));
}

PopularimeterFrame::~PopularimeterFrame() { delete d; }

String PopularimeterFrame::toString() const
{
  // std::to_string has an unsigned overload, so counters above the range of int do not turn
  // negative.
  return d->email + " rating=" + String::number(d->rating) +
         " counter=" + String(std::to_string(d->counter));
}

String PopularimeterFrame::email() const { return d->email; }

void PopularimeterFrame::setEmail(const String &email) { d->email = email; }

int PopularimeterFrame::rating() const { return d->rating; }

void PopularimeterFrame::setRating(int rating) { d->rating = rating; }

unsigned int PopularimeterFrame::counter() const { return d->counter; }

void PopularimeterFrame::setCounter(unsigned int counter) { d->counter = counter; }

void PopularimeterFrame::parseFields(const ByteVector &data)
{
  // e-mail (Latin-1, terminated), rating (1), counter (up to 4)
  int pos = 0;
  d->email = readStringField(data, String::Latin1, &pos);

  // Both are reset first, so that a frame ending after the e-mail or the rating yields 0 and not a
  // value from an earlier parse.
  d->rating = 0;
  d->counter = 0;
  const unsigned int size = data.size();
  if(static_cast<unsigned int>(pos) < size) {
    d->rating = static_cast<unsigned char>(data[pos]);
    ++pos;
    if(static_cast<unsigned int>(pos) < size)
      d->counter = data.toUInt(pos, 4, true);
  }
}

ByteVector PopularimeterFrame::renderFields() const
{
  ByteVector v;
  v.append(d->email.data(String::Latin1));
  v.append(textDelimiter(String::Latin1));
  // The setter accepts any int, and the mask applies only here: 300 is written as 44 and -1 as
  // 255.
  v.append(static_cast<char>(d->rating & 0xff));
  v.append(ByteVector::fromUInt(d->counter, true));
  return v;
}
