#ifndef ORVALO_TOOLS_PICTURES_H
#define ORVALO_TOOLS_PICTURES_H

#include "orvalo/core/bytevector.h"
#include "orvalo/core/string.h"

#include <functional>
#include <string>
#include <vector>

namespace Orvalo {
namespace ID3v2 {
class Tag;
}
} // namespace Orvalo

namespace Tool {

// One embedded picture, whatever the format.  The type takes the codes that
// ID3v2 and FLAC share (3 front cover, 4 back cover ...).
struct Picture
{
  int type = 3;
  Orvalo::String mimeType;
  Orvalo::String description;
  Orvalo::ByteVector data;
};

// The pictures of one opened file, read and changed in memory; the caller
// saves the file.  Each format that carries pictures has one of these.
class PictureStore
{
public:
  virtual ~PictureStore() = default;
  virtual std::vector<Picture> pictures() const = 0;
  // Adds \a picture in place of those of the same type.
  virtual void add(const Picture &picture) = 0;
  // Removes the pictures of \a type, or all when \a type is negative;
  // returns how many went.
  virtual int remove(int type) = 0;
};

// Pictures held as APIC frames of an ID3v2 tag.  \a tag gives the file's
// tag, creating it when asked to (null when there is none).
class ID3v2PictureStore : public PictureStore
{
public:
  explicit ID3v2PictureStore(std::function<Orvalo::ID3v2::Tag *(bool create)> tag);
  std::vector<Picture> pictures() const override;
  void add(const Picture &picture) override;
  int remove(int type) override;

private:
  std::function<Orvalo::ID3v2::Tag *(bool create)> m_tag;
};

// Short names used on the command line and in JSON ("front", "back" ...);
// codes without a name give their number.
std::string pictureTypeName(int type);
// A name or a number 0..255; -1 when neither.
int parsePictureType(const std::string &text);
// All names, in code order, for the help text.
std::string pictureTypeNames();

// The MIME type of an image from its first bytes; empty when unknown.
std::string sniffImageType(const Orvalo::ByteVector &data);

} // namespace Tool

#endif
