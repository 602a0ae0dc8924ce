/*
 * Tests the reference count behind the shared types, and the list and map built on sharing. The
 * single-threaded tests make a copy, change one side and compare both, including through iterators
 * taken before the copy was made. Lists of pointers are also checked for which holder deletes the
 * elements, and when. The threaded tests build values on one thread and release them on another
 * while new ones are being made, then compare every value with text computed afresh, so a block
 * handed out while still in use would show as wrong content.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "orvalo/core/bytevector.h"
#include "orvalo/core/lastingstring_p.h"
#include "orvalo/core/list.h"
#include "orvalo/core/map.h"
#include "orvalo/core/refcounter.h"
#include "orvalo/core/string.h"

using namespace Orvalo;

namespace {

// Counts its destructions, to see what an owning list deletes.
struct Tracked
{
  // The counter belongs to the test and must outlive the object, because the destructor still
  // writes to it.
  explicit Tracked(int *deaths) : deaths(deaths) {}
  ~Tracked() { ++*deaths; }
  int *deaths;
};

// Taking the list by const reference makes begin() and end() the const ones, so looking at a list
// does not detach it.
template <class T>
std::vector<T> items(const List<T> &l)
{
  return std::vector<T>(l.begin(), l.end());
}

} // namespace

TEST(RefCounter, derefReportsTheLastRelease)
{
  // A new count already stands for its creator, so the first deref after one ref reports false and
  // the second, reaching 0, reports true.
  RefCounter c;
  EXPECT_EQ(1, c.count());
  c.ref();
  EXPECT_EQ(2, c.count());
  EXPECT_FALSE(c.deref());
  EXPECT_TRUE(c.deref());
  EXPECT_EQ(0, c.count());

  // A copied record starts its own count.
  RefCounter a;
  a.ref();
  RefCounter b(a);
  // The count of a is 2 here, but those holders hold a, not the copy.
  EXPECT_EQ(1, b.count());
}

TEST(RefCounter, sharesMayBeTakenAndReleasedOnSeveralThreads)
{
  RefCounter c;
  const ByteVector shared("shared bytes");
  std::vector<std::thread> threads;
  for(int t = 0; t < 4; ++t) {
    // Each ref is paired with a deref and the creator's own share is never given up, so the count
    // cannot touch 0 midway. A lost update on any thread would leave it different from 1 at the
    // end.
    threads.emplace_back([&] {
      for(int i = 0; i < 100000; ++i) {
        c.ref();
        c.deref();
        const ByteVector copy(shared);
      }
    });
  }
  for(std::thread &t : threads)
    t.join();
  EXPECT_EQ(1, c.count());
  EXPECT_EQ(ByteVector("shared bytes"), shared);
}

// A record kept for good is never released and always looks shared, so a
// change to any copy of a kept string detaches and leaves the table's text.
TEST(RefCounter, aRecordKeptForGoodIsNeverReleased)
{
  RefCounter c;
  c.keepForever();
  for(int i = 0; i < 3; ++i)
    EXPECT_FALSE(c.deref());
  c.ref();
  EXPECT_GT(c.count(), 1);

  // Held like the library's tables hold their keys: never destroyed.
  static const String &key = *new String(lastingString("TITLE"));
  std::vector<std::thread> threads;
  for(int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for(int i = 0; i < 20000; ++i) {
        String copy = key;
        // One copy in a thousand is written to, which makes it detach while the other threads are
        // copying the same record.
        if(i % 1000 == 0) {
          copy += static_cast<char>('0' + t);
          ASSERT_EQ(String("TITLE") + String(static_cast<char>('0' + t)), copy);
        }
      }
    });
  }
  for(std::thread &t : threads)
    t.join();
  EXPECT_EQ(String("TITLE"), key);
  String changed = key;
  // Writing through the index must detach as well, or the kept text itself would become "SITLE".
  changed[0] = L'S';
  EXPECT_EQ(String("SITLE"), changed);
  EXPECT_EQ(String("TITLE"), key);
  EXPECT_TRUE(String().isEmpty());
}

TEST(RefCounter, textsMadeOnOneThreadMayBeReleasedOnAnother)
{
  // Strings and byte vectors of many sizes made on a thread, released on
  // another while the first makes more, each checked against its own text.
  auto make = [](int round) {
    std::vector<std::pair<String, ByteVector>> v;
    for(int i = 0; i < 3000; ++i) {
      // Lengths run from 0 to 69 and the letter shifts with the round, so a block carrying text
      // from another round is recognised. The check below must use the same formula.
      const std::string text(static_cast<size_t>(i % 70),
                             static_cast<char>('a' + (i + round) % 26));
      v.emplace_back(String(text), ByteVector(text.data(), static_cast<unsigned int>(text.size())));
    }
    return v;
  };
  auto check = [](const std::vector<std::pair<String, ByteVector>> &v, int round) {
    for(size_t i = 0; i < v.size(); ++i) {
      const std::string text(i % 70, static_cast<char>('a' + (static_cast<int>(i) + round) % 26));
      if(v[i].first.to8Bit() != text ||
         v[i].second != ByteVector(text.data(), static_cast<unsigned int>(text.size())))
        return false;
    }
    return true;
  };
  for(int round = 0; round < 4; ++round) {
    auto made = make(round);
    std::vector<std::pair<String, ByteVector>> more;
    // The two threads touch different vectors, and both are joined before the results are read.
    // What they share is only the library's own memory handling.
    std::thread releaser([&] { made.clear(); });
    std::thread maker([&] { more = make(round + 1); });
    releaser.join();
    maker.join();
    EXPECT_TRUE(check(more, round + 1));
    EXPECT_TRUE(check(make(round + 2), round + 2));
  }
}
TEST(List, modifyingACopyLeavesTheOriginal)
{
  List<int> a{ 1, 2, 3 };
  List<int> b(a);
  List<int> c;
  c = a;
  b.append(4);
  c.prepend(0);
  // front() on a non-const list gives a writable reference, so it too has to leave the original
  // alone.
  c.front() = -1;
  EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), items(a));
  EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), items(b));
  EXPECT_EQ((std::vector<int>{ -1, 1, 2, 3 }), items(c));

  b[0] = 9;
  EXPECT_EQ(1, a[0]);
  EXPECT_EQ(9, b[0]);
}

TEST(List, editsThroughIteratorsTakenBeforeACopy)
{
  List<int> a{ 1, 2, 3 };
  List<int>::Iterator second = ++a.begin();
  const List<int> keep(a);

  // The iterator points into the shared record; the edit must land in a's
  // own copy at the same place.
  List<int>::Iterator next = a.erase(second);
  EXPECT_EQ(3, *next);
  a.insert(a.begin(), 0);
  EXPECT_EQ((std::vector<int>{ 0, 1, 3 }), items(a));
  EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), items(keep));
}

TEST(List, appendAndPrependLists)
{
  List<int> a{ 1, 2 };
  // Only the two elements present at the start may be copied. Following the growing list to its
  // end would never finish.
  a.append(a);
  EXPECT_EQ((std::vector<int>{ 1, 2, 1, 2 }), items(a));
  a.prepend(List<int>{ 7 });
  EXPECT_EQ((std::vector<int>{ 7, 1, 2, 1, 2 }), items(a));
  EXPECT_EQ(5u, a.size());
  EXPECT_TRUE(a.contains(7));
  EXPECT_FALSE(a.contains(8));
  EXPECT_EQ(a.end(), a.find(8));
  EXPECT_EQ(2, a.back());
  EXPECT_TRUE(a == (List<int>{ 7, 1, 2, 1, 2 }));
  EXPECT_TRUE(a != (List<int>{ 7, 1, 2, 1 }));
  EXPECT_TRUE(a.clear().isEmpty());
}

TEST(List, emptyListsGrowIndependently)
{
  List<int> empty;
  const List<int> copy(empty);
  List<int> assigned;
  assigned = empty;
  EXPECT_TRUE(empty == copy);
  // An empty list must still give a usable begin and end, because loops and find() rely on them.
  EXPECT_TRUE(empty.begin() == empty.end());
  EXPECT_EQ(empty.end(), empty.find(1));
  EXPECT_FALSE(copy.contains(1));
  EXPECT_TRUE(empty.clear().isEmpty());
  empty.append(List<int>());
  EXPECT_EQ(0u, empty.size());

  empty.insert(empty.end(), 5);
  assigned.prepend(List<int>{ 6, 7 });
  EXPECT_EQ((std::vector<int>{ 5 }), items(empty));
  EXPECT_EQ((std::vector<int>{ 6, 7 }), items(assigned));
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(empty != copy);

  // The owner flag of an empty list is kept, and shared by its copies.
  int deaths = 0;
  List<Tracked *> owner;
  EXPECT_FALSE(owner.autoDelete());
  owner.setAutoDelete(false);
  owner.setAutoDelete(true);
  // The temporary copy is gone again before anything is appended, so the owner is alone when
  // clear() deletes its one element.
  EXPECT_TRUE(List<Tracked *>(owner).autoDelete());
  owner.append(new Tracked(&deaths));
  owner.clear();
  EXPECT_EQ(1, deaths);
}

TEST(List, autoDeleteOwnsThePointersOfItsRecord)
{
  int deaths = 0;
  {
    List<Tracked *> owner;
    owner.setAutoDelete(true);
    owner.append(new Tracked(&deaths));
    owner.append(new Tracked(&deaths));

    // A detached copy holds the same pointers but owns none of them.
    List<Tracked *> copy(owner);
    // Clearing while the record is shared only moves the copy to a record of its own. Deleting the
    // elements here would leave the owner with dangling pointers.
    copy.clear();
    EXPECT_FALSE(copy.autoDelete());
    EXPECT_EQ(0, deaths);

    // Destroying an earlier sharer deletes nothing either.
    {
      List<Tracked *> sharer(owner);
    }
    EXPECT_EQ(0, deaths);

    // erase gives the element back to the caller.
    Tracked *taken = owner.front();
    owner.erase(owner.begin());
    EXPECT_EQ(0, deaths);
    delete taken;
    EXPECT_EQ(1, deaths);
  }
  // The second element was still in the list when the owner left its scope, so it was deleted
  // there.
  EXPECT_EQ(2, deaths);

  deaths = 0;
  List<Tracked *> owner;
  owner.setAutoDelete(true);
  owner.append(new Tracked(&deaths));
  owner.clear();
  EXPECT_EQ(1, deaths);
}

TEST(Map, keepsAscendingKeyOrder)
{
  Map<ByteVector, int> m;
  m.insert("B", 1).insert("a", 2).insert("A", 3);
  std::vector<std::string> keys;
  // The const view iterates without detaching. Keys sort by byte value, so upper case comes before
  // lower case: 'B' is 0x42 and 'a' is 0x61.
  for(const auto &entry : static_cast<const Map<ByteVector, int> &>(m))
    keys.emplace_back(entry.first.data(), entry.first.size());
  EXPECT_EQ((std::vector<std::string>{ "A", "B", "a" }), keys);
}

TEST(Map, insertReplacesAndIndexAdds)
{
  Map<int, std::string> m;
  m.insert(1, "one");
  Map<int, std::string> copy(m);
  m.insert(1, "uno");
  EXPECT_EQ(1u, m.size());
  EXPECT_EQ("uno", m[1]);
  EXPECT_EQ("one", copy[1]);

  // Indexing a non-const map adds a default value for a missing key. The const index below returns
  // one without adding it, so a mere lookup should go through a const map or value().
  EXPECT_EQ("", m[2]);
  EXPECT_EQ(2u, m.size());
  EXPECT_TRUE(m.contains(2));

  const Map<int, std::string> &cm = m;
  EXPECT_EQ("", cm[42]);
  EXPECT_FALSE(cm.contains(42));
  EXPECT_EQ("none", cm.value(42, "none"));
}

TEST(Map, eraseDetaches)
{
  Map<int, int> m;
  m.insert(1, 10).insert(2, 20);
  Map<int, int>::Iterator it = m.find(1);
  const Map<int, int> keep(m);
  // The iterator was taken before the copy, so the erasure has to find the same key in the map's
  // own detached record.
  m.erase(it);
  // Erasing a key that is not there changes nothing.
  m.erase(5);
  EXPECT_EQ(1u, m.size());
  EXPECT_FALSE(m.contains(1));
  EXPECT_EQ(2u, keep.size());
  EXPECT_TRUE(keep.contains(1));
  EXPECT_TRUE(m.clear().isEmpty());
  EXPECT_EQ(2u, keep.size());
}

// Records and nodes come from the thread's pool: lists and maps handed to
// another thread are released there while the first thread makes more.
TEST(Map, listsAndMapsMadeOnOneThreadMayBeReleasedOnAnother)
{
  typedef Map<String, List<String>> Texts;
  auto make = [](int round) {
    std::vector<Texts> v(200);
    for(int i = 0; i < 200; ++i) {
      // Map i gets i % 7 keys, each with a list of one text. For i = 9 in round 1 these are the
      // keys "1" and "2", both holding "9".
      for(int k = 0; k < i % 7; ++k)
        v[i][String::number(k + round)].append(String::number(i));
    }
    return v;
  };
  auto holds = [](const std::vector<Texts> &v, int round) {
    for(int i = 0; i < 200; ++i) {
      if(v[i].size() != static_cast<unsigned int>(i % 7))
        return false;
      // The maps are const here, so a missing key reads as an empty list and fails the comparison
      // instead of being added.
      for(int k = 0; k < i % 7; ++k) {
        if(v[i][String::number(k + round)] != List<String>{ String::number(i) })
          return false;
      }
    }
    return true;
  };
  for(int round = 0; round < 4; ++round) {
    auto made = make(round);
    std::vector<Texts> more;
    std::thread releaser([&] { made.clear(); });
    std::thread maker([&] { more = make(round + 1); });
    releaser.join();
    maker.join();
    EXPECT_TRUE(holds(more, round + 1));
    EXPECT_TRUE(holds(make(round + 2), round + 2));
  }
}
