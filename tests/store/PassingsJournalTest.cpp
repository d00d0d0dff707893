// The passings journal: what a killed start left is read back whole, a torn entry is not a lap,
// the database's mark says what is replayed, and the file is cut back once the database holds it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "store/PassingsJournal.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

constexpr int kDiskWaitMs = 30000;  // for correctness on a loaded machine, never a measure

DeviceEvent Byte(char value, uint32_t tick, uint64_t origin = 1) {
  return {tick, 1'700'000'000'000 + tick, DeviceEvent::Source::Serial,
          static_cast<uint8_t>(value), origin};
}

Passing Entry(uint64_t instance, uint64_t seq, uint32_t tick,
              Passing::Kind kind = Passing::Kind::Serial, uint8_t value = '@') {
  Passing p;
  p.instance = instance;
  p.seq = seq;
  p.tick = tick;
  p.wallMs = 1'700'000'000'000 + tick;
  p.kind = kind;
  p.value = value;
  p.origin = kind == Passing::Kind::Press ? 0 : 1;
  return p;
}

Passing Opening(uint64_t instance) {
  Passing p;
  p.instance = instance;
  return p;
}

std::vector<Passing> ReadBack(const std::string& path, uint64_t instance) {
  auto journal = PassingsJournal::Start(path, instance);
  std::vector<Passing> earlier = journal->Earlier();
  journal->Stop(kDiskWaitMs);
  return earlier;
}

TEST(PassingsJournal, AnEntryComesBackAsWrittenAndATornOneIsNoLap) {
  Passing p = Entry(0x1234567890abcdefULL, 42, 0xfffffff0u, Passing::Kind::Switch, 3);
  p.origin = 7;
  p.wallMs = -5;
  const std::string bytes = PassingsJournal::Encode(p);
  ASSERT_EQ(bytes.size(), PassingsJournal::kEntrySize);
  EXPECT_EQ(PassingsJournal::Decode(bytes.data()), p);
  for (std::size_t at : {0u, 3u, 20u, 47u}) {
    std::string torn = bytes;
    torn[at] = static_cast<char>(torn[at] ^ 0x40);
    EXPECT_FALSE(PassingsJournal::Decode(torn.data())) << "byte " << at;
  }
}

// What one start records, the next reads: its Opening entry first, the laps and clears of the
// device and the presses in the order they came, and no byte that means nothing.
TEST(PassingsJournal, TheNextStartReadsWhatAStartRecorded) {
  test::TempDir dir;
  const std::string path = dir.File("corvalen.passings");
  {
    auto journal = PassingsJournal::Start(path, 11);
    EXPECT_EQ(journal->Record(Byte('@', 100)), 1u);
    EXPECT_EQ(journal->Record(Byte('x', 101)), 0u) << "a byte that is neither lap nor clear";
    EXPECT_EQ(journal->RecordPress(150, 1'700'000'000'150), 2u);
    EXPECT_EQ(journal->Record(Byte('*', 200)), 3u);
    ASSERT_TRUE(journal->WaitWritten(kDiskWaitMs));
    // Read before the journal ends: the file holds everything without an orderly end, as after
    // kill -9.
    const std::vector<Passing> meanwhile = ReadBack(path, 12);
    EXPECT_EQ(meanwhile.size(), 4u);
    ASSERT_TRUE(journal->Stop(kDiskWaitMs));
  }
  const std::vector<Passing> back = ReadBack(path, 13);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0].kind, Passing::Kind::Opening);
  EXPECT_EQ(back[0].instance, 11u);
  EXPECT_EQ(back[1], Entry(11, 1, 100));
  EXPECT_EQ(back[2].kind, Passing::Kind::Press);
  EXPECT_EQ(back[2].tick, 150u);
  EXPECT_EQ(back[3], Entry(11, 3, 200, Passing::Kind::Serial, '*'));
  EXPECT_TRUE(back[1].IsLap());
  EXPECT_TRUE(back[3].IsClear());
  EXPECT_EQ(back[4].kind, Passing::Kind::Opening) << "the reader's, after the entries it read";
  EXPECT_EQ(back[4].instance, 12u);
}

// A power cut in the middle of an entry: the torn tail is cut off, and the next start's entries
// begin on an entry's boundary again.
TEST(PassingsJournal, ATornTailIsCutOffAndTheNextEntriesFollowWhole) {
  test::TempDir dir;
  const std::string path = dir.File("corvalen.passings");
  dir.Write("corvalen.passings", PassingsJournal::Encode(Opening(1)) +
                                     PassingsJournal::Encode(Entry(1, 1, 10)) +
                                     PassingsJournal::Encode(Entry(1, 2, 20)).substr(0, 30));
  {
    auto journal = PassingsJournal::Start(path, 2);
    EXPECT_EQ(journal->Earlier().size(), 2u);
    journal->Record(Byte('@', 500));
    ASSERT_TRUE(journal->Stop(kDiskWaitMs));
  }
  const std::vector<Passing> back = ReadBack(path, 3);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[2].kind, Passing::Kind::Opening);
  EXPECT_EQ(back[2].instance, 2u);
  EXPECT_EQ(back[3], Entry(2, 1, 500));
}

struct NotHeldCase {
  const char* name;
  std::vector<Passing> earlier;
  std::vector<JournalMark> marks;
  std::vector<std::pair<uint64_t, uint64_t>> want;  // instance, seq, in replay order
};

class NotHeld : public testing::TestWithParam<NotHeldCase> {};

TEST_P(NotHeld, IsWhatTheDatabaseLacksInStampOrder) {
  const NotHeldCase& c = GetParam();
  std::vector<std::pair<uint64_t, uint64_t>> got;
  for (const Passing& p : PassingsJournal::NotHeld(c.earlier, c.marks))
    got.emplace_back(p.instance, p.seq);
  EXPECT_EQ(got, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotHeld,
    testing::Values(
        NotHeldCase{"NoMarkYet",
                    {Opening(5), Entry(5, 1, 10), Entry(5, 2, 20)},
                    {},
                    {{5, 1}, {5, 2}}},
        NotHeldCase{"MarkedPartWay",
                    {Opening(5), Entry(5, 1, 10), Entry(5, 2, 20), Entry(5, 3, 30)},
                    {{5, 2, true}},
                    {{5, 3}}},
        NotHeldCase{"AllHeld", {Opening(5), Entry(5, 1, 10)}, {{5, 1, true}}, {}},
        // The marked start replayed what came before its Opening entry.
        NotHeldCase{"EarlierStartsReplayedByTheMarkedOne",
                    {Opening(4), Entry(4, 1, 10), Opening(5), Entry(5, 1, 7), Opening(6),
                     Entry(6, 1, 3)},
                    {{5, 0, true}},
                    {{5, 1}, {6, 1}}},
        // A start that wrote its own laps but had not replayed the earlier start's yet: those
        // stay to be replayed, and what the earlier start's own mark held stays held.
        NotHeldCase{"ReplayNotYetWritten",
                    {Opening(4), Entry(4, 1, 10), Entry(4, 2, 20), Opening(5), Entry(5, 1, 7),
                     Entry(5, 2, 9)},
                    {{4, 1, true}, {5, 1, false}},
                    {{4, 2}, {5, 2}}},
        // A start that never wrote a mark: its passings and those of the starts after it.
        NotHeldCase{"TwoStartsKilledBeforeTheirFirstCommit",
                    {Opening(4), Entry(4, 1, 10), Opening(5), Entry(5, 1, 90), Opening(6),
                     Entry(6, 1, 3)},
                    {{4, 1, true}},
                    {{5, 1}, {6, 1}}},
        // A press is recorded when the window takes it, after device events stamped later.
        NotHeldCase{"ByStampWithinAStart",
                    {Opening(5), Entry(5, 1, 100), Entry(5, 2, 300),
                     Entry(5, 3, 200, Passing::Kind::Press, 0)},
                    {},
                    {{5, 1}, {5, 3}, {5, 2}}},
        NotHeldCase{"AcrossTheTickWrap",
                    {Opening(5), Entry(5, 1, 0xfffffff0u), Entry(5, 2, 0x10)},
                    {},
                    {{5, 1}, {5, 2}}},
        // A batch written again after a full disk took part of it.
        NotHeldCase{"WrittenTwice",
                    {Opening(5), Entry(5, 1, 10), Entry(5, 1, 10), Entry(5, 2, 20)},
                    {},
                    {{5, 1}, {5, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Device events are taken in the order they were recorded; one never taken (its port was closed
// meanwhile) is done once a later one is. A press is done when it is taken, whatever its number.
TEST(PassingsJournal, TakenThroughIsTheLastPassingActedOnWithNoneBeforeItWaiting) {
  test::TempDir dir;
  auto journal = PassingsJournal::Start(dir.File("corvalen.passings"), 9);
  EXPECT_EQ(journal->TakenThrough(), (JournalMark{9, 0, false}));
  journal->Record(Byte('@', 10, 1));  // 1: its port is closed before it is taken
  journal->Record(Byte('@', 20, 2));  // 2
  const uint64_t press = journal->RecordPress(25, 0);  // 3
  journal->Record(Byte('@', 30, 2));  // 4
  EXPECT_EQ(journal->TakenThrough().seq, 0u);
  journal->TakenPress(press);
  EXPECT_EQ(journal->TakenThrough().seq, 0u) << "1 and 2 still wait";
  journal->Taken(Byte('x', 15, 2));  // a byte that means nothing changes nothing
  EXPECT_EQ(journal->TakenThrough().seq, 0u);
  journal->Taken(Byte('@', 20, 2));
  EXPECT_EQ(journal->TakenThrough().seq, 3u);
  journal->Taken(Byte('@', 30, 2));
  EXPECT_EQ(journal->TakenThrough().seq, 4u);
  journal->Stop(kDiskWaitMs);
}

// Once the database holds everything written, the file is cut back to this start's Opening
// entry; what the next start reads is then nothing to replay.
TEST(PassingsJournal, IsCutBackOnceTheDatabaseHoldsIt) {
  test::TempDir dir;
  const std::string path = dir.File("corvalen.passings");
  auto journal = PassingsJournal::Start(path, 21);
  for (uint32_t i = 1; i <= 100; ++i) journal->Record(Byte('@', i * 1000));
  ASSERT_TRUE(journal->WaitWritten(kDiskWaitMs));
  EXPECT_EQ(dir.Read("corvalen.passings").size(), 101 * PassingsJournal::kEntrySize);
  journal->Held({21, 60, true});
  journal->Held({22, 100, true});  // another start's mark is not this one's to act on
  journal->Held({21, 100, false});  // the earlier starts' passings are not held yet
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(dir.Read("corvalen.passings").size(), 101 * PassingsJournal::kEntrySize);
  journal->Held({21, 100, true});
  for (int i = 0; i < kDiskWaitMs / 10 &&
                  dir.Read("corvalen.passings").size() != PassingsJournal::kEntrySize;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(dir.Read("corvalen.passings").size(), PassingsJournal::kEntrySize);
  journal->Record(Byte('@', 200000));
  ASSERT_TRUE(journal->Stop(kDiskWaitMs));
  const std::vector<Passing> back = ReadBack(path, 22);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].kind, Passing::Kind::Opening);
  EXPECT_EQ(back[0].instance, 21u);
  EXPECT_EQ(PassingsJournal::NotHeld(back, {{21, 100, true}}).size(), 1u);
}


// A lap the run refused (a full table) is in no table and no file: the journal keeps it through
// every cut back, at the next starts too, and never replays it; it holds back no mark.
TEST(PassingsJournal, RefusedLapsAreKeptThroughCutsAndNeverReplayed) {
  test::TempDir dir;
  const std::string path = dir.File("corvalen.passings");
  const auto cutTo = [&](std::size_t entries) {
    for (int i = 0; i < kDiskWaitMs / 10 &&
                    dir.Read("corvalen.passings").size() != entries * PassingsJournal::kEntrySize;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return dir.Read("corvalen.passings").size() / PassingsJournal::kEntrySize;
  };
  auto first = PassingsJournal::Start(path, 31);
  for (uint32_t i = 1; i <= 100; ++i) first->Record(Byte('@', i * 1000));
  first->KeepRefused(101000, 1'700'000'101'000);
  first->KeepRefused(102000, 1'700'000'102'000);
  ASSERT_TRUE(first->WaitWritten(kDiskWaitMs));
  for (uint32_t i = 1; i <= 100; ++i) first->Taken(Byte('@', i * 1000));
  EXPECT_EQ(first->TakenThrough().seq, 102u);
  first->Held({31, 102, true});
  EXPECT_EQ(cutTo(3), 3u) << "the Opening entry and the two refused laps";
  ASSERT_TRUE(first->Stop(kDiskWaitMs));

  auto second = PassingsJournal::Start(path, 32);
  const std::vector<Passing> back = second->Earlier();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].kind, Passing::Kind::Refused);
  EXPECT_EQ(back[2].tick, 102000u);
  EXPECT_TRUE(PassingsJournal::NotHeld(back, {}).empty());
  for (uint32_t i = 1; i <= 70; ++i) second->Record(Byte('@', i * 1000));
  ASSERT_TRUE(second->WaitWritten(kDiskWaitMs));
  second->Held({32, 70, true});
  EXPECT_EQ(cutTo(3), 3u) << "this start's Opening entry and the two refused laps";
  ASSERT_TRUE(second->Stop(kDiskWaitMs));
  const std::vector<Passing> again = ReadBack(path, 33);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0].instance, 32u);
  EXPECT_EQ(again[1].wallMs, 1'700'000'101'000);
}

}  // namespace
}  // namespace corvalen
