#ifndef ORVALO_TESTS_FAILINGSTREAM_H
#define ORVALO_TESTS_FAILINGSTREAM_H

#include <string>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/bytevectorstream.h"
#include "orvalo/core/iostream.h"

namespace TestUtil {

// An in-memory stream that carries a name (so extension-based lookups see
// one) and can be made to misbehave like failing storage:
// - failWritesAfter(n): writes succeed until n bytes in total have been
//   written; the write that crosses the limit stores only the bytes up to it,
//   in place, and fails, as does every write operation after it (a full disk);
// - failReadsAfter(n): reads return no more than n bytes in total, so they
//   come back short, then empty, before the end (an unreadable medium);
// - setReadOnly(true): every write operation fails and changes nothing.
// Without a limit it behaves as a ByteVectorStream.
class FailingStream : public Orvalo::IOStream
{
public:
  explicit FailingStream(const Orvalo::ByteVector &data, const std::string &name = std::string()) :
    m_store(data), m_name(name)
  {}

  void failWritesAfter(unsigned long bytes)
  {
    m_writeLimited = true;
    m_writeBudget = bytes;
  }
  void failReadsAfter(unsigned long bytes)
  {
    m_readLimited = true;
    m_readBudget = bytes;
  }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

  // Whether a write operation has been refused.
  bool writeFailed() const { return m_writeFailed; }
  // Bytes handed to successful writes and inserts so far.
  unsigned long bytesWritten() const { return m_written; }
  Orvalo::ByteVector data() { return *m_store.data(); }

  const char *name() const override { return m_name.c_str(); }

  Orvalo::ByteVector readBlock(unsigned long length) override
  {
    if(m_readLimited) {
      if(length > m_readBudget)
        length = m_readBudget;
      if(length == 0)
        return Orvalo::ByteVector();
    }
    const Orvalo::ByteVector block = m_store.readBlock(length);
    if(m_readLimited)
      m_readBudget -= block.size();
    return block;
  }

  bool writeBlock(const Orvalo::ByteVector &data) override
  {
    if(!mayWrite(data.size())) {
      // A torn write: what fits reaches the medium, the rest does not.
      if(!m_readOnly && m_writeBudget > 0)
        m_store.writeBlock(data.mid(0, static_cast<unsigned int>(m_writeBudget)));
      m_writeBudget = 0;
      return false;
    }
    return m_store.writeBlock(data);
  }

  bool insert(const Orvalo::ByteVector &data, unsigned long start = 0,
              unsigned long replace = 0) override
  {
    if(!mayWrite(data.size())) {
      if(!m_readOnly && m_writeBudget > 0) {
        m_store.seek(static_cast<long>(start));
        m_store.writeBlock(data.mid(0, static_cast<unsigned int>(m_writeBudget)));
      }
      m_writeBudget = 0;
      return false;
    }
    return m_store.insert(data, start, replace);
  }

  bool removeBlock(unsigned long start = 0, unsigned long length = 0) override
  {
    return mayWrite(0) && m_store.removeBlock(start, length);
  }

  bool truncate(long length) override { return mayWrite(0) && m_store.truncate(length); }

  bool readOnly() const override { return m_readOnly; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position p = Beginning) override { m_store.seek(offset, p); }
  void clear() override { m_store.clear(); }
  long tell() const override { return m_store.tell(); }
  long length() override { return m_store.length(); }

private:
  // Takes size bytes from the write budget; false (and the stream marked as
  // failed) when the operation may not complete.
  bool mayWrite(unsigned long size)
  {
    if(m_readOnly || (m_writeLimited && (m_writeFailed || size > m_writeBudget))) {
      m_writeFailed = true;
      return false;
    }
    if(m_writeLimited)
      m_writeBudget -= size;
    m_written += size;
    return true;
  }

  Orvalo::ByteVectorStream m_store;
  std::string m_name;
  bool m_readOnly = false;
  bool m_writeLimited = false;
  bool m_writeFailed = false;
  unsigned long m_writeBudget = 0;
  unsigned long m_written = 0;
  bool m_readLimited = false;
  unsigned long m_readBudget = 0;
};

} // namespace TestUtil

#endif
