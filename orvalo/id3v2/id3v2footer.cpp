/*
 * Renders the given header and overwrites its first three bytes, so size, flags and version always
 * agree with that header.
 */
#include "orvalo/id3v2/id3v2footer.h"

#include "orvalo/id3v2/id3v2header.h"

namespace Orvalo {
namespace ID3v2 {

class Footer::FooterPrivate
{};

Footer::Footer() : d(nullptr) {}

Footer::~Footer() { delete d; }

unsigned int Footer::size() { return 10; }

ByteVector Footer::render(const Header *header) const
{
  if(!header)
    return ByteVector();

  ByteVector v = header->render();
  v[0] = '3';
  v[1] = 'D';
  v[2] = 'I';
  return v;
}

} // namespace ID3v2
} // namespace Orvalo
