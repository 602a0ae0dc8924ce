#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "orvalo/core/poolallocator.h"

using namespace Orvalo;

// Blocks of every size class, and past the largest, hold what was written
// into them while others are taken and given back around them.
TEST(PoolAllocator, blocksOfEverySizeKeepTheirBytes)
{
  std::vector<std::pair<unsigned char *, size_t>> blocks;
  for(int round = 0; round < 3; ++round) {
    for(size_t size = 1; size <= 300; size += 7) {
      auto *b = static_cast<unsigned char *>(allocatePooled(size));
      std::memset(b, static_cast<int>(size & 0xff), size);
      blocks.emplace_back(b, size);
    }
    // Give back every other block, so the next round reuses them.
    for(size_t i = 0; i < blocks.size(); i += 2) {
      releasePooled(blocks[i].first, blocks[i].second);
      blocks[i].first = nullptr;
    }
    std::vector<std::pair<unsigned char *, size_t>> kept;
    for(const auto &b : blocks) {
      if(!b.first)
        continue;
      for(size_t k = 0; k < b.second; ++k)
        ASSERT_EQ(b.first[k], static_cast<unsigned char>(b.second & 0xff));
      kept.push_back(b);
    }
    blocks.swap(kept);
  }
  for(const auto &b : blocks)
    releasePooled(b.first, b.second);
}

// Containers whose nodes were made on one thread can be emptied on another,
// and both threads go on using their blocks.
TEST(PoolAllocator, nodesMadeOnOneThreadDieOnAnother)
{
  typedef std::basic_string<char, std::char_traits<char>, PoolAllocator<char>> Text;
  typedef std::map<int, Text, std::less<int>, PoolAllocator<std::pair<const int, Text>>> Map;
  auto fill = [](Map &m, int from) {
    for(int i = from; i < from + 2000; ++i)
      m.emplace(i, Text(static_cast<size_t>(i % 90), 'x'));
  };
  Map a, b;
  fill(a, 0);
  std::thread t([&] {
    fill(b, 5000);
    a.clear();
  });
  t.join();
  b.erase(b.begin(), b.find(6000));
  fill(a, 10000);
  EXPECT_EQ(a.size(), 2000u);
  EXPECT_EQ(b.size(), 1000u);
  EXPECT_EQ(b.at(6001), Text(6001 % 90, 'x'));
  std::list<Text, PoolAllocator<Text>> l(a.size(), Text(40, 'y'));
  EXPECT_EQ(l.back(), Text(40, 'y'));
}
