// Tracker modules (MOD with an identifier, S3M, IT, XM): the fixed headers,
// the tables of counts and offsets, and the headers those offsets reach.
#include "tests/reliability/layouts/layout.h"

namespace Layouts {
namespace {

// Bytes past the end count as 0, so the scans below can follow offsets from the file without
// checking them first.
unsigned int le(const std::string &b, size_t at, int width)
{
  unsigned int v = 0;
  for(int i = 0; i < width && at + i < b.size(); ++i)
    v |= static_cast<unsigned int>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// Enough headers of each kind for every fixture.
const unsigned int maxHeaders = 8;

// Needs at least two characters, or the compares from position 2 would throw. Those at 1 and 2
// match identifiers that begin with a channel count, such as 6CHN and 12CH.
bool isModIdentifier(const std::string &id)
{
  return id == "M.K." || id == "M!K!" || id == "M&K!" || id == "N.T." || id == "CD81" ||
         id == "OKTA" || id.compare(0, 3, "FLT") == 0 || id.compare(0, 3, "TDZ") == 0 ||
         id.compare(1, 3, "CHN") == 0 || id.compare(2, 2, "CH") == 0 || id.compare(2, 2, "CN") == 0;
}

void scanMod(const std::string &b, Layout &l)
{
  // The identifier follows a 20-byte title, 31 instrument records of 30 bytes, 2 single bytes and
  // a 128-byte order table: 20 + 930 + 2 + 128 = 1080.
  if(b.size() < 1084 || !isModIdentifier(b.substr(1080, 4)))
    return;
  l.headers.push_back({ 0, 1084 });
  l.boundaries.push_back({ 20, "MOD title end" });
  // Sixteen records end here, at 500, so a cut leaves 15 of the 31 missing.
  l.boundaries.push_back({ 20 + 30 * 16, "MOD instrument record 16" });
  l.boundaries.push_back({ 950, "MOD song length" });
  l.boundaries.push_back({ 1080, "MOD identifier" });
  l.boundaries.push_back({ 1084, "MOD header end" });
}

void scanS3M(const std::string &b, Layout &l)
{
  if(b.size() < 0x60 || b[0x1C] != 0x1A || b.compare(0x2C, 4, "SCRM") != 0)
    return;
  l.headers.push_back({ 0, 0x60 });
  l.boundaries.push_back({ 0x60, "S3M header end" });
  const unsigned int orders = le(b, 0x20, 2), samples = le(b, 0x22, 2);
  l.boundaries.push_back({ 0x60 + orders, "S3M order list end" });
  for(unsigned int i = 0; i < samples && i < maxHeaders; ++i) {
    // The table behind the order list stores positions in units of 16 bytes: an entry of 0x0012
    // means offset 0x120. A position past the end does no harm, as damage() bounds both cuts and
    // flips.
    const size_t at = size_t(le(b, 0x60 + orders + 2 * i, 2)) * 16;
    l.headers.push_back({ at, 0x50 });
    l.boundaries.push_back({ at + 0x30, "S3M sample name" });
    l.boundaries.push_back({ at + 0x50, "S3M sample header end" });
  }
}

void scanIT(const std::string &b, Layout &l)
{
  if(b.size() < 0xC0 || b.compare(0, 4, "IMPM") != 0)
    return;
  l.headers.push_back({ 0, 0xC0 });
  l.boundaries.push_back({ 0xC0, "IT header end" });
  l.sizeFields.push_back({ 0x38, Field::LittleEndian32, "IT message offset" });
  const unsigned int orders = le(b, 0x20, 2);
  // The instrument and sample offset tables lie back to back behind the orders, so one loop covers
  // both. Samples are reached only when there are fewer than maxHeaders instruments.
  const unsigned int count = le(b, 0x22, 2) + le(b, 0x24, 2);
  for(unsigned int i = 0; i < count && i < maxHeaders; ++i) {
    const size_t table = 0xC0 + orders + 4 * i;
    l.sizeFields.push_back({ table, Field::LittleEndian32, "IT header offset" });
    const size_t at = le(b, table, 4);
    l.headers.push_back({ at, 0x40 });
    l.boundaries.push_back({ at + 0x20, "IT name" });
  }
}

void scanXM(const std::string &b, Layout &l)
{
  if(b.size() < 80 || b.compare(0, 17, "Extended Module: ") != 0)
    return;
  l.headers.push_back({ 0, 80 });
  l.sizeFields.push_back({ 60, Field::LittleEndian32, "XM header size" });
  // The header size is counted from its own position: a size of 276 puts the first pattern at 336.
  size_t pos = 60 + le(b, 60, 4);
  l.boundaries.push_back({ pos, "XM header end" });
  for(unsigned int i = 0, n = le(b, 70, 2); i < n && i < maxHeaders && pos + 9 <= b.size(); ++i) {
    l.sizeFields.push_back({ pos, Field::LittleEndian32, "XM pattern header length" });
    l.headers.push_back({ pos, 9 });
    // The header length covers the pattern header alone; the size of the packed data at offset 7
    // is added to reach the next pattern.
    pos += le(b, pos, 4) + le(b, pos + 7, 2);
    l.boundaries.push_back({ pos, "XM pattern end" });
  }
  for(unsigned int i = 0, n = le(b, 72, 2); i < n && i < maxHeaders && pos + 29 <= b.size(); ++i) {
    const unsigned int size = le(b, pos, 4);
    // The sample count takes bytes 27 and 28, so a header of 28 bytes or fewer does not hold it.
    const unsigned int samples = size > 28 ? le(b, pos + 27, 2) : 0;
    l.sizeFields.push_back({ pos, Field::LittleEndian32, "XM instrument header size" });
    l.headers.push_back({ pos, 29 });
    if(samples)
      l.sizeFields.push_back({ pos + 29, Field::LittleEndian32, "XM sample header size" });
    // Must be read before pos moves, because this size is stored in the instrument header, not in
    // the sample headers it describes.
    const unsigned int sampleSize = samples ? le(b, pos + 29, 4) : 0;
    pos += size;
    l.boundaries.push_back({ pos, "XM instrument header end" });
    // All sample headers of an instrument come before the first sample's data, so the lengths are
    // summed and skipped afterwards. Two 40-byte headers with lengths 1000 and 500 move pos by 80,
    // then by 1500.
    size_t data = 0;
    for(unsigned int s = 0; s < samples && s < maxHeaders && pos + 40 <= b.size(); ++s) {
      l.sizeFields.push_back({ pos, Field::LittleEndian32, "XM sample length" });
      data += le(b, pos, 4);
      pos += sampleSize;
    }
    pos += data;
    l.boundaries.push_back({ pos, "XM instrument end" });
  }
}

// All four scans run on every fixture, so each has to recognise its own format and return early on
// others.
const LayoutRegistration modRegistration({ "MOD", Stage::Audio, &scanMod });
const LayoutRegistration s3mRegistration({ "S3M", Stage::Audio, &scanS3M });
const LayoutRegistration itRegistration({ "IT", Stage::Audio, &scanIT });
const LayoutRegistration xmRegistration({ "XM", Stage::Audio, &scanXM });

} // namespace
} // namespace Layouts
