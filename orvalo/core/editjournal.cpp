/*
 * Keeps the edited stream as ordered pieces whose lengths add up to m_length, none of them empty.
 * Every edit ends in splice(), which cuts pieces at the range's edges, drops those between and
 * inserts at most one. fillTo() runs before edits that may start past the end, so splice() gets a
 * range inside the stream. Negative offsets and lengths are ignored without a report.
 */
#include "orvalo/core/editjournal_p.h"

#include <algorithm>

namespace Orvalo {

EditJournal::EditJournal(long long originalLength) :
  m_originalLength(std::max(originalLength, 0LL)), m_length(m_originalLength)
{
  if(m_length > 0)
    m_pieces.push_back({ Piece::Original, 0, m_length, ByteVector() });
}

// An offset on a boundary splits nothing, and the stream's end gives the piece count. Cutting a
// 10-byte Original piece at 4 leaves lengths 4 and 6, the second with its source moved on by 4.
size_t EditJournal::splitAt(long long offset)
{
  long long position = 0;
  for(size_t i = 0; i < m_pieces.size(); ++i) {
    Piece &p = m_pieces[i];
    if(position == offset)
      return i;
    if(offset < position + p.length) {
      const long long head = offset - position;
      Piece tail = p;
      tail.length = p.length - head;
      if(p.kind == Piece::Original)
        tail.source = p.source + head;
      else if(p.kind == Piece::Bytes)
        tail.bytes = p.bytes.mid(static_cast<unsigned int>(head));
      p.length = head;
      if(p.kind == Piece::Bytes)
        p.bytes = p.bytes.mid(0, static_cast<unsigned int>(head));
      m_pieces.insert(m_pieces.begin() + static_cast<long>(i) + 1, tail);
      return i + 1;
    }
    position += p.length;
  }
  return m_pieces.size();
}

void EditJournal::splice(long long start, long long removed, const Piece *piece)
{
  const size_t first = splitAt(start);
  // The start must be split first: this later split only inserts behind first, so that index stays
  // valid.
  const size_t last = splitAt(start + removed);
  for(size_t i = first; i < last; ++i)
    if(m_pieces[i].kind == Piece::Bytes)
      m_memoryBytes -= m_pieces[i].bytes.size();
  m_pieces.erase(m_pieces.begin() + static_cast<long>(first),
                 m_pieces.begin() + static_cast<long>(last));
  m_length -= removed;
  if(piece && piece->length > 0) {
    m_pieces.insert(m_pieces.begin() + static_cast<long>(first), *piece);
    m_length += piece->length;
    if(piece->kind == Piece::Bytes)
      m_memoryBytes += piece->bytes.size();
  }
}

void EditJournal::fillTo(long long offset)
{
  if(offset <= m_length)
    return;
  const Piece zeros = { Piece::Zeros, 0, offset - m_length, ByteVector() };
  splice(m_length, 0, &zeros);
}

void EditJournal::write(long long at, const ByteVector &data) { replace(at, data.size(), data); }

void EditJournal::replace(long long start, long long replace, const ByteVector &data)
{
  if(start < 0 || replace < 0)
    return;
  fillTo(start);
  // Clamped to what exists: writing 4 bytes at 8 in a stream of 10 removes 2 and adds 4, giving
  // 12.
  const long long removed = std::min(replace, m_length - start);
  const Piece bytes = { Piece::Bytes, 0, static_cast<long long>(data.size()), data };
  splice(start, removed, &bytes);
}

void EditJournal::remove(long long start, long long length)
{
  if(start < 0 || length < 0)
    return;
  fillTo(start);
  splice(start, std::min(length, m_length - start), nullptr);
}

void EditJournal::truncate(long long length)
{
  if(length < 0)
    return;
  if(length > m_length)
    fillTo(length);
  else
    splice(length, m_length - length, nullptr);
}

bool EditJournal::isUnchanged() const
{
  if(m_length != m_originalLength)
    return false;
  return m_pieces.empty() ||
         (m_pieces.size() == 1 && m_pieces[0].kind == Piece::Original && m_pieces[0].source == 0);
}

bool EditJournal::isOverwriteOnly() const
{
  if(m_length != m_originalLength)
    return false;
  long long position = 0;
  for(const Piece &p : m_pieces) {
    // After 3 bytes are written at 4, the following Original piece has source 7 and position 7. An
    // insertion elsewhere balanced by a removal keeps the size but breaks this match between them.
    if(p.kind == Piece::Original && p.source != position)
      return false;
    position += p.length;
  }
  return true;
}

} // namespace Orvalo
