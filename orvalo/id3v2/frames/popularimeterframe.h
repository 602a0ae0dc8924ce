#ifndef ORVALO_POPULARIMETERFRAME_H
#define ORVALO_POPULARIMETERFRAME_H

#include "orvalo/core/export.h"
#include "orvalo/id3v2/id3v2frame.h"

namespace Orvalo {
namespace ID3v2 {

//! Popularimeter ("POPM"): one rater's rating (0..255, 0 unknown) and play
//! counter, keyed by the rater's e-mail address.  Has no property mapping.
class ORVALO_EXPORT PopularimeterFrame : public Frame
{
  friend class FrameFactory;

public:
  //! An empty "POPM" frame: no e-mail, rating 0, counter 0.
  PopularimeterFrame();
  //! Whole frame bytes with a version 2.4 header.
  explicit PopularimeterFrame(const ByteVector &data);
  ~PopularimeterFrame() override;

  //! E-mail, " rating=" rating, " counter=" counter.
  String toString() const override;

  //! The e-mail address of the user the rating belongs to.
  String email() const;
  //! Sets the e-mail address.
  void setEmail(const String &email);

  //! Only the low byte is written.
  int rating() const;
  //! Sets the rating, 1 (worst) to 255 (best), 0 for unknown.
  void setRating(int rating);

  //! The play counter.
  unsigned int counter() const;
  //! Sets the play counter.
  void setCounter(unsigned int counter);

protected:
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

  //! For the factory: takes ownership of the header read from the tag.
  PopularimeterFrame(const ByteVector &data, Header *h);

private:
  class PopularimeterFramePrivate;
  PopularimeterFramePrivate *d;
};

} // namespace ID3v2
} // namespace Orvalo

#endif
