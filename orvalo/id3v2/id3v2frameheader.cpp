/*
 * Parses and renders the header in front of a single ID3v2 frame, and tests whether bytes look
 * like a frame identifier. Data enters through a constructor or setData(), which picks the 2.2,
 * 2.3 or 2.4 layout from the version and fills the private record that the getters read and
 * render() writes out again. Identifier bytes go through a per-thread table so that headers can
 * share them. Parsing reports no error: in a new header, too few bytes leave the identifier empty
 * or the size zero.
 */
#include <cstdint>
#include <cstring>

#include "orvalo/core/poolallocator.h"
#include "orvalo/core/recordpool_p.h"
#include "orvalo/id3v2/id3v2frame.h"
#include "orvalo/id3v2/id3v2frame_p.h"
#include "orvalo/id3v2/id3v2synchdata.h"
#include "orvalo/id3v2/id3v2synchdata_p.h"

namespace Orvalo {
namespace ID3v2 {

namespace {

const unsigned int v22HeaderSize = 6;
const unsigned int v23HeaderSize = 10;

} // namespace

// Accepts only capital letters and digits, so zero padding after the last frame does not pass as
// an identifier. A range that reaches past the end of the data gives false, which lets callers
// probe offsets computed from unchecked sizes.
bool isValidFrameID(const ByteVector &data, unsigned long long offset, unsigned int length)
{
  // The 64-bit offset keeps this sum from wrapping when a 32-bit frame size near its maximum is
  // added to the header length.
  if(offset + length > data.size())
    return false;
  const char *bytes = data.data() + offset;
  for(unsigned int i = 0; i < length; ++i) {
    const char c = bytes[i];
    if(!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

class Frame::Header::HeaderPrivate : public PooledRecord
{
public:
  ByteVector frameID;
  unsigned int frameSize = 0;
  unsigned int version = 4;

  bool tagAlterPreservation = false;
  bool fileAlterPreservation = false;
  bool readOnly = false;
  bool groupingIdentity = false;
  bool compression = false;
  bool encryption = false;
  bool unsynchronisation = false;
  bool dataLengthIndicator = false;

  // Set for an encrypted frame whose stored body is written back as read.
  bool keepsEncryptedBody = false;
};

void *Frame::Header::operator new(std::size_t size) { return allocatePooled(size); }

// The size has to be the one given to operator new, since releasePooled() gets it along with the
// block.
void Frame::Header::operator delete(void *block, std::size_t size) noexcept
{
  releasePooled(block, size);
}

// The pooled operator new above hides the global placement form inside this class, so it is
// declared again for callers that supply their own memory.
void *Frame::Header::operator new(std::size_t, void *place) noexcept { return place; }

// Runs only when a constructor throws during placement new. The memory belongs to the caller, so
// nothing is released.
void Frame::Header::operator delete(void *, void *) noexcept {}

Frame::Header::Header(const ByteVector &data, bool synchSafeInts) : d(new HeaderPrivate())
{
  setData(data, synchSafeInts);
}

Frame::Header::Header(const ByteVector &data, unsigned int version) : d(new HeaderPrivate())
{
  setData(data, version);
}

Frame::Header::~Header() { delete d; }

void Frame::Header::setData(const ByteVector &data, bool synchSafeInts)
{
  // The unsigned literals select the overload that takes a version; a plain int would fit both
  // overloads equally well.
  setData(data, synchSafeInts ? 4U : 3U);
}

namespace {

// The identifier gets its own bytes, so that a kept identifier does not hold
// the whole tag.  Identifiers repeat from frame to frame and tag to tag: each
// thread keeps one vector for each valid identifier it meets (up to a bound)
// and the headers share it, so that a frame's identifier costs no allocation.
void setFrameIDBytes(ByteVector &id, const ByteVector &data, unsigned int size)
{
  const char *p = data.data();
  // The key packs the characters in order, the first one highest: "TIT2" becomes 0x54495432. Four
  // characters fill the 32 bits exactly, so larger sizes would lose their first characters.
  uint32_t key = 0;
  bool valid = true;
  for(unsigned int i = 0; i < size; ++i) {
    const char c = p[i];
    valid = valid && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    key = key << 8 | static_cast<unsigned char>(c);
  }
  if(valid) {
    struct Entry
    {
      uint32_t key = 0;
      ByteVector id;
    };
    // The slot is the top eight bits of the multiplied key, which always lie in 0 to 255. The
    // shift by 24 and this count belong together: change one and the other must follow.
    constexpr unsigned int slots = 256;
    thread_local Entry table[slots];
    // Sizes 3 and 4 give different keys: a valid identifier has no zero byte.
    unsigned int slot = (key * 2654435761u) >> 24;
    // Entries are never removed, so the first empty slot proves that the key is not in the table.
    // After eight occupied slots the search gives up and the identifier gets a copy of its own
    // below.
    for(unsigned int probe = 0; probe < 8; ++probe, slot = (slot + 1) % slots) {
      Entry &e = table[slot];
      if(e.key == key) {
        id = e.id;
        return;
      }
      if(e.key == 0) {
        e.key = key;
        e.id = ByteVector(p, size);
        id = e.id;
        return;
      }
    }
  }
  ByteVector(p, size).swap(id);
}

} // namespace

// Versions below 3 use the six-byte layout, 3 has its own flag bits, and all others are read as
// 2.4. Flags that a layout lacks, or that lie beyond short data, keep their earlier values, which
// are false in a new header.
void Frame::Header::setData(const ByteVector &data, unsigned int version)
{
  d->version = version;

  if(version < 3) {
    // Identifier (3), size (3), no flags.
    if(data.size() < 3)
      return;
    setFrameIDBytes(d->frameID, data, 3);
    d->frameSize = data.size() < v22HeaderSize ? 0 : data.toUInt(3, 3, true);
    return;
  }

  if(data.size() < 4)
    return;
  setFrameIDBytes(d->frameID, data, 4);

  // With four to nine bytes the identifier is still usable, but size and flags are not all there,
  // so the size becomes zero.
  if(data.size() < v23HeaderSize) {
    d->frameSize = 0;
    return;
  }

  const unsigned char status = static_cast<unsigned char>(data[8]);
  const unsigned char format = static_cast<unsigned char>(data[9]);

  // Version 2.3 stores the size as a plain big-endian integer and places its flags on other bits
  // than 2.4: compression is 0x80 here and 0x08 there.
  if(version == 3) {
    d->frameSize = data.toUInt(4, true);

    d->tagAlterPreservation = (status & 0x80) != 0;
    d->fileAlterPreservation = (status & 0x40) != 0;
    d->readOnly = (status & 0x20) != 0;
    d->compression = (format & 0x80) != 0;
    d->encryption = (format & 0x40) != 0;
    d->groupingIdentity = (format & 0x20) != 0;
    return;
  }

  d->frameSize = SynchData::toUInt(data, 4);

  // Version 2.4 sizes are synch-safe, but some writers store plain integers.
  // Only sizes of 128 and more read differently; take the plain value when
  // only it lands on the next frame's identifier.
  if(d->frameSize >= 128 && !isValidFrameID(data, d->frameSize + 10ULL, 4)) {
    // For example, the bytes 00 00 01 00 mean 128 when synch-safe and 256 when plain. If no
    // identifier starts at 138 but one starts at 266, the size is 256. When neither fits, as with
    // the last frame, the synch-safe value stays.
    const unsigned int plainSize = data.toUInt(4, true);
    if(isValidFrameID(data, plainSize + 10ULL, 4))
      d->frameSize = plainSize;
  }

  d->tagAlterPreservation = (status & 0x40) != 0;
  d->fileAlterPreservation = (status & 0x20) != 0;
  d->readOnly = (status & 0x10) != 0;
  d->groupingIdentity = (format & 0x40) != 0;
  d->compression = (format & 0x08) != 0;
  d->encryption = (format & 0x04) != 0;
  d->unsynchronisation = (format & 0x02) != 0;
  d->dataLengthIndicator = (format & 0x01) != 0;
}

ByteVector Frame::Header::frameID() const { return d->frameID; }

// Returns a reference to spare a copy; it is valid only while the header lives. A null header
// gives a shared empty identifier.
const ByteVector &frameIDOf(const Frame::Header *header)
{
  static const ByteVector none;
  return header ? header->d->frameID : none;
}

// The frame itself must not be null, though its header may be.
const ByteVector &frameIDOf(const Frame *frame) { return frameIDOf(frame->header()); }

// Keeps at most four bytes and does not check the characters.
void Frame::Header::setFrameID(const ByteVector &id) { d->frameID = id.mid(0, 4); }

unsigned int Frame::Header::frameSize() const { return d->frameSize; }

void Frame::Header::setFrameSize(unsigned int size) { d->frameSize = size; }

unsigned int Frame::Header::version() const { return d->version; }

void Frame::Header::setVersion(unsigned int version) { d->version = version; }

unsigned int Frame::Header::size() { return v23HeaderSize; }

unsigned int Frame::Header::size(unsigned int version)
{
  return version < 3 ? v22HeaderSize : v23HeaderSize;
}

bool Frame::Header::tagAlterPreservation() const { return d->tagAlterPreservation; }

void Frame::Header::setTagAlterPreservation(bool discard) { d->tagAlterPreservation = discard; }

bool Frame::Header::fileAlterPreservation() const { return d->fileAlterPreservation; }

bool Frame::Header::frameAlterPreservation() const { return fileAlterPreservation(); }

bool Frame::Header::readOnly() const { return d->readOnly; }

bool Frame::Header::groupingIdentity() const { return d->groupingIdentity; }

bool Frame::Header::compression() const { return d->compression; }

bool Frame::Header::encryption() const { return d->encryption; }

bool Frame::Header::unsynchronisation() const { return d->unsynchronisation; }

bool Frame::Header::unsycronisation() const { return unsynchronisation(); }

bool Frame::Header::dataLengthIndicator() const { return d->dataLengthIndicator; }

ByteVector Frame::Header::render() const
{
  ByteVector v = d->frameID;
  v.append(d->version == 3 ? ByteVector::fromUInt(d->frameSize, true)
                           : SynchData::fromUInt(d->frameSize));

  char format = 0;
  if(d->keepsEncryptedBody && d->encryption) {
    // The body still carries the flag bytes of these four flags.
    if(d->version == 3) {
      format =
          static_cast<char>((d->compression ? 0x80 : 0) | 0x40 | (d->groupingIdentity ? 0x20 : 0));
    }
    else {
      // A compressed 2.4 frame also gets the data length flag, even if that was not set:
      // compression with encryption gives 0x08 + 0x04 + 0x01 = 0x0D.
      format = static_cast<char>((d->groupingIdentity ? 0x40 : 0) | (d->compression ? 0x08 : 0) |
                                 0x04 | (d->compression || d->dataLengthIndicator ? 0x01 : 0));
    }
  }
  // The status byte is always zero, so the preservation and read-only flags that were read are not
  // written back.
  v.append(static_cast<char>(0));
  v.append(format);
  return v;
}

// Has an effect in render() only while the encryption flag is set too.
void Frame::Header::setKeepsEncryptedBody(bool keep) { d->keepsEncryptedBody = keep; }

} // namespace ID3v2
} // namespace Orvalo
