// The FAT held a page at a time: chains walked in runs across page
// boundaries judged as a plain step-by-step walk judges them (loops,
// cross-links, broken links), copies that share pages until one writes,
// the sectors and clusters in which two copies differ, FAT12's shared
// bytes, the bounded search for free clusters and the kept free count.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "dos_error.h"
#include "fat_table.h"

namespace {

using dos::fat::FatTable;
using dos::fat::FatType;
using dos::fat::Geometry;
using dos::fat::VisitedClusters;

Geometry geometryOf(FatType type, std::uint32_t clusters) {
  Geometry g;
  g.type = type;
  g.bytesPerSector = 512;
  g.clusterCount = clusters;
  std::uint64_t bytes = type == FatType::fat12 ? (clusters + 2) * 3 / 2 + 1 : (clusters + 2) * (type == FatType::fat32 ? 4 : 2);
  g.sectorsPerFat = static_cast<std::uint32_t>((bytes + 511) / 512);
  return g;
}

// Entries written straight into the bytes, as another system would have
// left them: little-endian, FAT12 packed in a byte and a half.
void putEntry(std::vector<std::uint8_t>& fat, FatType type, std::uint32_t cluster, std::uint32_t value) {
  if (type == FatType::fat12) {
    std::size_t at = cluster + cluster / 2;
    if (cluster & 1) {
      fat[at] = static_cast<std::uint8_t>((fat[at] & 0x0F) | (value << 4 & 0xF0));
      fat[at + 1] = static_cast<std::uint8_t>(value >> 4);
    } else {
      fat[at] = static_cast<std::uint8_t>(value);
      fat[at + 1] = static_cast<std::uint8_t>((fat[at + 1] & 0xF0) | (value >> 8 & 0x0F));
    }
    return;
  }
  unsigned width = type == FatType::fat32 ? 4 : 2;
  for (unsigned i = 0; i < width; ++i) fat[cluster * width + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t endMark(FatType type) { return type == FatType::fat32 ? 0x0FFFFFFF : type == FatType::fat16 ? 0xFFFF : 0xFFF; }

// The oracle: a step at a time, by the rules of a chain, sharing nothing
// with the engine's walk but get().
std::uint64_t walkByHand(const FatTable& fat, std::uint32_t first, std::set<std::uint32_t>& seen, FatType type) {
  std::uint64_t length = 0;
  for (std::uint32_t c = first;;) {
    if (!seen.insert(c).second) throw dos::DosError(57);
    ++length;
    std::uint32_t value = fat.get(c);
    if (value >= endMark(type) - 7) return length;
    if (value < 2 || value > fat.lastCluster()) throw dos::DosError(57);
    c = value;
  }
}

struct ChainCase {
  const char* what;
  std::vector<std::vector<std::uint32_t>> chains;  // each ends with its last entry's value
  std::vector<std::uint32_t> starts;                // the chains walked, in order
  bool broken;
};

// Chains from lists of clusters: each cluster leads to the next, the last
// one to the value that closes the list.
std::vector<std::uint8_t> fatWith(const Geometry& g, const std::vector<std::vector<std::uint32_t>>& chains) {
  std::vector<std::uint8_t> fat(g.fatBytes());
  for (const std::vector<std::uint32_t>& chain : chains)
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) putEntry(fat, g.type, chain[i], chain[i + 1]);
  return fat;
}

std::vector<std::uint32_t> run(std::uint32_t from, std::uint32_t to, std::uint32_t then) {
  std::vector<std::uint32_t> clusters;
  for (std::uint32_t c = from; c <= to; ++c) clusters.push_back(c);
  clusters.push_back(then);
  return clusters;
}

TEST(FatTable, ChainsAreWalkedAsAStepByStepWalkJudgesThem) {
  for (FatType type : {FatType::fat12, FatType::fat16, FatType::fat32}) {
    const std::uint32_t clusters = type == FatType::fat12 ? 4000 : 20000;
    const Geometry g = geometryOf(type, clusters);
    const std::uint32_t last = g.lastCluster(), end = endMark(type);
    // Where a page of the table ends, in entries (FAT12 fits in one).
    const std::uint32_t edge = type == FatType::fat32 ? 4096 : type == FatType::fat16 ? 8192 : 2000;
    const std::vector<ChainCase> cases = {
        {"one run across a page's edge", {run(edge - 40, edge + 40, end)}, {edge - 40}, false},
        {"runs and jumps back and forth", {{10, 11, 12, edge + 5, edge + 6, 13, 14, edge - 1, edge, end}}, {10}, false},
        {"a run to the last cluster", {run(last - 30, last, end)}, {last - 30}, false},
        {"a single cluster", {{edge, end}}, {edge}, false},
        {"a loop back into its own run", {run(edge - 10, edge + 10, edge - 3)}, {edge - 10}, true},
        {"a loop onto itself", {{500, 500}}, {500}, true},
        {"a second chain joins the first in its run", {run(100, 300, end), {edge + 1, edge + 2, 200}}, {100, edge + 1}, true},
        {"two chains side by side", {run(100, 300, end), run(301, 400, end)}, {100, 301}, false},
        {"a run that ends in a free entry", {run(edge - 5, edge + 5, 0)}, {edge - 5}, true},
        {"a link past the last cluster", {{50, 51, last + 1}}, {50}, true},
        {"a link to reserved cluster 1", {{50, 51, 1}}, {50}, true},
        {"a bad-cluster mark inside", {{50, 51, end - 8}}, {50}, true},
        {"the first end-of-chain mark", {{50, 51, end - 7}}, {50}, false},
    };
    for (const ChainCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (type == FatType::fat12 ? ", FAT12" : type == FatType::fat16 ? ", FAT16" : ", FAT32"));
      const std::vector<std::uint8_t> bytes = fatWith(g, c.chains);
      const FatTable fat(g, [&](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
        std::memcpy(into, bytes.data() + offset, size);
      });
      std::vector<std::uint64_t> expected;
      bool expectedBroken = false;
      std::set<std::uint32_t> seen;
      try {
        for (std::uint32_t start : c.starts) expected.push_back(walkByHand(fat, start, seen, type));
      } catch (const dos::DosError&) {
        expectedBroken = true;
      }
      ASSERT_EQ(expectedBroken, c.broken) << "the case is what it says";
      VisitedClusters visited(g.lastCluster());
      std::vector<std::uint64_t> lengths;
      int error = 0;
      try {
        for (std::uint32_t start : c.starts) lengths.push_back(fat.visitChain(start, visited));
      } catch (const dos::DosError& e) {
        error = e.number();
      }
      EXPECT_EQ(error, c.broken ? 57 : 0);
      if (!c.broken) {
        EXPECT_EQ(lengths, expected);
      }
    }
  }
}

// Visits of single clusters and of runs, few (kept as runs) and many (past
// which every cluster gets a bit): a cluster met twice is 57 either way.
TEST(FatTable, AClusterMayBeVisitedOnce) {
  struct Visits {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> visits;  // first and last
    bool metAgain;
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> many;
  for (std::uint32_t i = 0; i < 40; ++i) many.emplace_back(1000 + i * 10, 1000 + i * 10 + 4);
  auto manyThen = [&](std::vector<std::pair<std::uint32_t, std::uint32_t>> more) {
    auto visits = many;
    visits.insert(visits.end(), more.begin(), more.end());
    return visits;
  };
  const std::vector<Visits> cases = {
      {"one cluster after another", {{5, 5}, {6, 6}, {7, 7}, {9, 9}, {8, 8}}, false},
      {"the same cluster twice", {{5, 5}, {6, 6}, {5, 5}}, true},
      {"a run, then one of its clusters", {{100, 200}, {150, 150}}, true},
      {"a run overlapping another's end", {{100, 200}, {200, 300}}, true},
      {"a run around another", {{100, 200}, {50, 300}}, true},
      {"runs side by side", {{100, 200}, {201, 300}, {50, 99}}, false},
      {"runs side by side, then a cluster of the second", {{100, 200}, {201, 300}, {250, 250}}, true},
      {"many runs apart", many, false},
      {"many runs, then one inside the first", manyThen({{1002, 1002}}), true},
      {"many runs, then one across the last", manyThen({{1393, 1500}}), true},
      {"many runs, then one between them", manyThen({{1005, 1009}}), false},
      {"many runs, then the last cluster", manyThen({{4001, 4001}}), false},
      {"many runs, then the last cluster twice", manyThen({{4001, 4001}, {4001, 4001}}), true},
      {"many runs, then runs before them", manyThen({{10, 20}, {30, 40}}), false},
  };
  for (const Visits& c : cases) {
    SCOPED_TRACE(c.what);
    VisitedClusters visited(4001);
    int error = 0;
    try {
      for (auto [first, last] : c.visits) {
        if (first == last)
          visited.visit(first);
        else
          visited.visit(first, last);
      }
    } catch (const dos::DosError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, c.metAgain ? 57 : 0);
  }
}

TEST(FatTable, CopiesShareWhatTheyReadAndDifferOnlyWhereOneWrites) {
  for (FatType type : {FatType::fat12, FatType::fat16, FatType::fat32}) {
    SCOPED_TRACE(type == FatType::fat12 ? "FAT12" : type == FatType::fat16 ? "FAT16" : "FAT32");
    const Geometry g = geometryOf(type, type == FatType::fat12 ? 4000 : 60000);
    std::vector<std::uint8_t> medium = fatWith(g, {run(2, 900, endMark(type))});
    const FatTable original(g, [&](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
      std::memcpy(into, medium.data() + offset, size);
    });
    FatTable changed = original;
    const std::uint32_t far = g.lastCluster() - 3;
    // What the medium holds after a page was read is not seen: every copy
    // sees the page as it was first read.
    EXPECT_EQ(changed.get(far), 0u);
    putEntry(medium, type, far, 77);
    putEntry(medium, type, far - 1, 78);
    EXPECT_EQ(original.get(far), 0u) << "a page one copy read is every copy's";
    EXPECT_EQ(original.get(far - 1), 0u);

    const std::map<std::uint32_t, std::uint32_t> writes = {{5, 0}, {6, 0}, {901, 902}, {902, endMark(type)}, {far, 33}};
    for (auto [cluster, value] : writes) changed.set(cluster, value);
    for (auto [cluster, value] : writes) {
      EXPECT_EQ(changed.get(cluster), value) << cluster;
      EXPECT_NE(original.get(cluster), value) << "the original stays as read: " << cluster;
    }
    std::vector<std::uint32_t> clusters;
    for (auto [cluster, value] : writes) clusters.push_back(cluster);
    EXPECT_EQ(changed.clustersDifferingFrom(original), clusters);
    EXPECT_EQ(original.clustersDifferingFrom(changed), clusters);

    // The sectors that differ, by comparing whole tables byte by byte.
    std::vector<std::uint8_t> a = original.bytes(), b = changed.bytes();
    std::vector<std::uint32_t> sectors;
    for (std::uint32_t s = 0; s < g.sectorsPerFat; ++s)
      if (std::memcmp(a.data() + s * 512, b.data() + s * 512, 512) != 0) sectors.push_back(s);
    EXPECT_EQ(changed.sectorsDifferingFrom(original), sectors);
    for (std::uint32_t s : sectors) EXPECT_EQ(std::memcmp(changed.sector(s), b.data() + s * 512, 512), 0);

    // A copy of the changed table writes on its own.
    FatTable again = changed;
    again.set(far, 0);
    EXPECT_EQ(changed.get(far), 33u);
    // Written back as it was, a page no longer differs.
    for (auto [cluster, value] : writes) again.set(cluster, original.get(cluster));
    EXPECT_TRUE(again.sectorsDifferingFrom(original).empty());
    EXPECT_TRUE(again.clustersDifferingFrom(original).empty());
  }
}

TEST(FatTable, Fat12EntriesKeepTheirNeighboursHalves) {
  const Geometry g = geometryOf(FatType::fat12, 4000);
  std::vector<std::uint8_t> bytes(g.fatBytes());
  FatTable fat(g, bytes);
  std::map<std::uint32_t, std::uint32_t> expected;
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> writes = {
      {2, 0xABC}, {3, 0x123}, {4, 0xFFF}, {5, 0x001}, {4, 0x000}, {3, 0xF0F}, {340, 0x555}, {341, 0xAAA},
      {3999, 0x0F0}, {4000, 0x70F}, {4001, 0xFF8}, {2, 0x000}};
  for (auto [cluster, value] : writes) {
    fat.set(cluster, value);
    expected[cluster] = value;
    for (auto [c, v] : expected) ASSERT_EQ(fat.get(c), v) << "after writing " << cluster << ", entry " << c;
  }
  // And byte for byte as the layout packs them.
  std::vector<std::uint8_t> packed(g.fatBytes());
  for (auto [c, v] : expected) putEntry(packed, FatType::fat12, c, v);
  EXPECT_TRUE(fat.bytes() == packed);
}

TEST(FatTable, TheSearchForFreeClustersStopsAtItsBoundAndTheCountIsKept) {
  for (FatType type : {FatType::fat12, FatType::fat16, FatType::fat32}) {
    SCOPED_TRACE(type == FatType::fat12 ? "FAT12" : type == FatType::fat16 ? "FAT16" : "FAT32");
    const Geometry g = geometryOf(type, type == FatType::fat12 ? 4000 : 60000);
    const std::uint32_t last = g.lastCluster(), end = endMark(type);
    // In use from 2 to 3000 and from 3100 to the last but one.
    std::vector<std::uint8_t> bytes = fatWith(g, {run(2, 3000, end), run(3100, last - 1, end)});
    FatTable fat(g, bytes);
    struct Search {
      std::uint32_t from, to, found;
    };
    const std::vector<Search> searches = {
        {2, last, 3001}, {2, 3000, 0}, {3001, 3001, 3001}, {3050, 3099, 3050}, {3100, last - 1, 0},
        {3100, last, last}, {3100, last + 500, last}, {last, last, last}};
    for (const Search& s : searches) EXPECT_EQ(fat.nextFree(s.from, s.to), s.found) << s.from << " to " << s.to;

    const std::uint32_t free = 99 + 1;  // 3001 to 3099, and the last
    EXPECT_EQ(fat.freeCount(), free);
    fat.set(3001, end);
    fat.set(3002, end);
    fat.set(10, 0);
    fat.set(3001, 3050);  // in use already: no change in the count
    EXPECT_EQ(fat.freeCount(), free - 1);
    EXPECT_EQ(fat.freedSinceRead(), -1);
    FatTable copy = fat;
    copy.set(11, 0);
    EXPECT_EQ(copy.freedSinceRead() - fat.freedSinceRead(), 1);
    EXPECT_EQ(copy.freeCount(), free);
  }
}

}  // namespace
