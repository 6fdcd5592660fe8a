// Replays: the file's bytes read back as written, damage found before anything plays, the clock's
// ticks foreseen and corrected, and a recorded run played back to the same readings, keys,
// times and pictures.
#include "hosts/common/replay.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "hosts/common/replay_file.hpp"
#include "hosts/harness/replay_film.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "platform/clock.hpp"

namespace {

namespace fs = std::filesystem;
namespace replay = hosts::common::replay;
using replay::Event;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks replays from their bytes up to whole recorded runs. Small builders make Events, Encoder
// packs them into blocks, and Parse with Reader must give the same events back or a message saying
// what is wrong. For whole runs, PlayLittleGame is played once through a Recorder around
// UnevenBackend and again through a Player around Watcher or ReplayFilm; the game code is the same
// both times, so what it observed can be compared directly. The file tests cover how a recording
// is put in place and what Load refuses.
Event Poll(std::int64_t advanceNs, std::vector<std::string> keys = {}, bool shownFirst = false) {
  Event e;
  e.kind = Event::Kind::kPoll;
  e.advanceNs = advanceNs;
  e.keys = std::move(keys);
  e.shownBeforeAdvance = shownFirst;
  return e;
}
// Differs from Poll only in the partial mark, which Same compares, so an encoder that dropped the
// mark would fail the round trip.
Event PollPart(std::int64_t advanceNs, std::vector<std::string> keys = {}) {
  Event e = Poll(advanceNs, std::move(keys));
  e.partial = true;
  return e;
}
Event Clock(std::int64_t readingsBefore, long long delta) {
  Event e;
  e.kind = Event::Kind::kClock;
  e.readingsBefore = readingsBefore;
  e.tickDelta = delta;
  return e;
}
// One value serves three kinds: it lands in the field that belongs to the kind and the other two
// stay zero or false. For kDisplay any value but 0 means true.
Event Note(Event::Kind kind, std::int64_t value) {
  Event e;
  e.kind = kind;
  e.pausedMs = kind == Event::Kind::kFocusPause ? value : 0;
  e.picturesShown = kind == Event::Kind::kScreenshot ? value : 0;
  e.reduceFlashing = kind == Event::Kind::kDisplay && value != 0;
  return e;
}
Event End(bool gameEnded, int status, std::int64_t endNs) {
  Event e;
  e.kind = Event::Kind::kEnd;
  e.gameEnded = gameEnded;
  e.status = status;
  e.endNs = endNs;
  return e;
}

// Compares fields the event's kind does not use as well, so a value left over from the event read
// before it shows up as a difference. A field added to Event has to be added here too, or its loss
// goes unnoticed.
bool Same(const Event& a, const Event& b) {
  return a.kind == b.kind && a.readingsBefore == b.readingsBefore && a.tickDelta == b.tickDelta &&
         a.advanceNs == b.advanceNs && a.shownBeforeAdvance == b.shownBeforeAdvance && a.keys == b.keys &&
         a.reduceFlashing == b.reduceFlashing && a.pausedMs == b.pausedMs && a.picturesShown == b.picturesShown &&
         a.gameEnded == b.gameEnded && a.status == b.status && a.endNs == b.endNs && a.partial == b.partial;
}

// The start time is 10:00 in the morning, in milliseconds since midnight.
const replay::Header kHeader{.programVersion = "1.0.0", .host = "test", .startTimeOfDayMs = 36'000'000};

// The file for `blocks` of events, each block written whole.
std::string FileOf(const std::vector<std::vector<Event>>& blocks) {
  // One encoder serves all the blocks, as in a real recording, so anything it carries from one
  // block to the next is tested too. With no blocks the result is the beginning alone, whose size
  // tells where the first block of events starts.
  std::string bytes = replay::Encoder::Beginning(kHeader);
  replay::Encoder encoder;
  for (const auto& block : blocks) {
    for (const Event& event : block) encoder.Add(event);
    bytes += encoder.TakeBlock();
  }
  return bytes;
}

std::vector<Event> EventsOf(const replay::Replay& r) {
  replay::Reader reader(r);
  std::vector<Event> events;
  for (const Event* e = reader.Next(); e; e = reader.Next()) events.push_back(*e);
  return events;
}

replay::Replay Parsed(const std::string& bytes) {
  // Parse answers with either a Replay or a message. A function that returns a value cannot use
  // ASSERT, so a message is added as a failure and an empty Replay goes back to the caller.
  auto parsed = replay::Parse(bytes, "r.replay");
  if (auto* problem = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *problem;
  return std::holds_alternative<replay::Replay>(parsed) ? std::get<replay::Replay>(parsed) : replay::Replay{};
}

// --- The bytes ---

struct RoundTrip {
  const char* what;
  std::vector<std::vector<Event>> blocks;
};

// Gives the pattern `times` times, then its first `extra` events, so `extra` must not exceed the
// pattern's length. Two events repeated 300 times with one extra make 601 events, the last run
// breaking off in mid-pattern.
std::vector<Event> Repeated(const std::vector<Event>& pattern, int times, std::size_t extra = 0) {
  std::vector<Event> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  out.insert(out.end(), pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(extra));
  return out;
}

// FileOf writes one block for each vector, so runs that are to meet inside a single block have to
// be joined first.
std::vector<Event> Join(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(ReplayFormat, EventsReadBackAsWritten) {
  const std::int64_t ms = 1'000'000;
  // The cases aim at the edges of run finding: a run that stops in mid-pattern, a pattern of eight
  // events against one of nine, short runs nested in longer ones, and runs that meet a block's
  // end. One key begins with a NUL byte, which would be lost if keys were handled as C strings.
  const std::vector<RoundTrip> cases = {
      {"every kind once",
       {{Poll(0), Poll(63 * ms), Poll(64 * ms), Poll(5 * ms, {}, true), Poll(1234567),
         Poll(ms, {"a", std::string{'\0', 72}}), PollPart(ms), PollPart(0, {"b"}), Clock(0, 1), Clock(3, -1),
         Clock(70000, 2), Clock(0, -786520), Note(Event::Kind::kDisplay, 1), Note(Event::Kind::kFocusPause, 4200),
         Note(Event::Kind::kScreenshot, 77), End(true, 0, 99 * ms)}}},
      {"a waiting loop's polls, one event repeated", {Join({Repeated({Poll(ms)}, 5000), {End(false, 0, 0)}})}},
      {"a pattern of two repeated, one left over", {Repeated({Clock(4, 1), Poll(ms)}, 300, 1)}},
      {"the longest pattern, and one just longer",
       {Join({Repeated({Poll(1 * ms), Poll(2 * ms), Poll(3 * ms), Poll(4 * ms), Poll(5 * ms), Poll(6 * ms),
                        Poll(7 * ms), Poll(8 * ms)},
                       20, 5),
              Repeated({Poll(1 * ms), Poll(2 * ms), Poll(3 * ms), Poll(4 * ms), Poll(5 * ms), Poll(6 * ms),
                        Poll(7 * ms), Poll(8 * ms), Poll(9 * ms)},
                       3)})}},
      {"runs of one pattern inside another",
       {Join({Repeated({Poll(ms), Poll(ms), Poll(ms), Poll(2 * ms)}, 50), Repeated({Poll(2 * ms)}, 9),
              Repeated({Poll(ms), Poll(2 * ms)}, 7)})}},
      {"a run cut by the block's end goes on in the next block",
       {Repeated({Poll(ms)}, 10), Repeated({Poll(ms)}, 10), {Poll(ms, {"x"})}, Repeated({Poll(ms, {"x"})}, 3)}},
      {"keys repeated in a run", {Repeated({Poll(2 * ms, {"\r"}), Poll(0)}, 40)}},
      {"nothing at all", {}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Event> expected;
    // The expected events are laid end to end, because the division into blocks must not show in
    // what the Reader gives.
    for (const auto& block : c.blocks) expected.insert(expected.end(), block.begin(), block.end());
    const replay::Replay r = Parsed(FileOf(c.blocks));
    const std::vector<Event> got = EventsOf(r);
    // Has to stop the test on a mismatch, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], expected[i])) << "event " << i;
    EXPECT_EQ(r.header.programVersion, "1.0.0");
    EXPECT_EQ(r.header.host, "test");
    EXPECT_EQ(r.header.startTimeOfDayMs, 36'000'000);
  }
}

TEST(ReplayFormat, RunsKeepTheFileSmall) {
  // A minute of a waiting loop's 1 ms polls: sixty thousand events in a few bytes.
  const std::string bytes = FileOf({Repeated({Poll(1'000'000)}, 60'000)});
  EXPECT_LT(bytes.size(), 64u);
  // The time counts each poll of the run, not the one stored event: 60,000 polls of 1 ms are 60 s.
  EXPECT_EQ(Parsed(bytes).recordedNs, 60'000'000'000);
}

// A block made by hand: its mark, length, payload and CRC-32.
std::string HandMadeBlock(const std::string& payload) {
  // The usual reflected CRC-32, worked bit by bit: it starts from all ones and is inverted at the
  // end. Working it out here keeps the check independent of the encoder's own sum.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : payload) {
    // Without the cast a byte such as 0xA0 would be sign-extended where char is signed, and would
    // flip the upper 24 bits of the sum as well.
    crc ^= static_cast<std::uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  // The length is written as a single byte, so this serves short payloads only; the nine-byte ones
  // used below give a length of 9.
  std::string block = "b" + std::string(1, static_cast<char>(payload.size()));
  block += payload;
  // The sum goes out lowest byte first.
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return block;
}

TEST(ReplayFormat, AFewBytesCannotHoldTheReaderForYears) {
  // A 1 ms poll repeated 2^40 times (35 years of polls) is read at once and counted; one more is
  // damage.
  const std::string start = replay::Encoder::Beginning(kHeader);
  const std::string longest = HandMadeBlock(std::string("\x01\xA0\x01\x80\x80\x80\x80\x80\x20", 9));
  // The extra 1 is the poll that the run repeats. The product is about 1.1e18 ns, which still fits
  // a signed 64-bit count.
  EXPECT_EQ(Parsed(start + longest).recordedNs, ((1ll << 40) + 1) * 1'000'000);
  const std::string tooLong = HandMadeBlock(std::string("\x01\xA0\x01\x81\x80\x80\x80\x80\x20", 9));
  const auto parsed = replay::Parse(start + tooLong, "r.replay");
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_THAT(std::get<std::string>(parsed), HasSubstr("damaged (a run"));
}

TEST(ReplayFormat, CompleteOnlyWithItsEnd) {
  const replay::Replay ended = Parsed(FileOf({{Poll(1'000'000), End(false, 0, 1'000'000)}}));
  EXPECT_TRUE(ended.complete);
  EXPECT_TRUE(ended.cut.empty());
  // A missing end is not damage: Parse still gives a Replay, with `complete` false and the reason
  // in `cut`.
  const replay::Replay open = Parsed(FileOf({{Poll(1'000'000)}}));
  EXPECT_FALSE(open.complete);
  EXPECT_EQ(open.cut, "it stops without its end");
}

struct BadFile {
  const char* what;
  // Takes its string by value, so each case spoils its own copy and the good file stays whole for
  // the next.
  std::function<std::string(std::string)> damage;  // from a good file of two blocks
  const char* said;                                // after "r.replay: "
};

TEST(ReplayFormat, DamageIsFoundBeforeAnythingPlays) {
  const std::string good = FileOf({{Poll(1'000'000, {"a"})}, {Poll(2'000'000), End(false, 0, 3'000'000)}});
  // The first line, "flightsim replay 1" and its newline, is 19 bytes long, which is the byte 19
  // named in a message below. The header's own block starts there and counts as block 1, so the
  // two blocks of events are blocks 2 and 3.
  const std::size_t header = good.find('\n') + 1;
  // The twenty-digit version is larger than 64 bits can hold, and the message must still quote its
  // digits as they stand. The block put after the end is whole and has a right checksum, so only
  // its place can give it away.
  const std::vector<BadFile> cases = {
      {"empty", [](std::string) { return std::string(); }, "not a replay"},
      {"some text", [](std::string) { return std::string("[settings]\nlook = sharp\n"); }, "not a replay"},
      {"a PNG", [](std::string) { return std::string("\x89PNG\r\n\x1a\n", 8); }, "not a replay"},
      {"no version", [&](std::string b) { return "flightsim replay x\n" + b.substr(header); }, "no format version"},
      {"a later version", [&](std::string b) { return "flightsim replay 2\n" + b.substr(header); },
       "made by a later version of flightsim (replay format 2; this one reads format 1 and earlier)"},
      {"a version too long to count",
       [&](std::string b) { return "flightsim replay 60631353191120056140\n" + b.substr(header); },
       "made by a later version of flightsim (replay format 60631353191120056140;"},
      {"a byte changed in a block",
       [](std::string b) {
         // Seven bytes from the end lies just ahead of the last block's four checksum bytes, so
         // the payload no longer matches its sum and block 3 is blamed.
         b[b.size() - 7] ^= 0x20;
         return b;
       },
       "damaged (block 3"},
      {"not a block where one starts",
       [&](std::string b) {
         b[header] = 'x';
         return b;
       },
       "damaged (block 1, at byte 19: not the start of a block)"},
      {"a block too long", [&](std::string b) { return b.substr(0, header) + "b\xff\xff\xff\x7f"; }, "too long"},
      {"cut in its header", [&](std::string b) { return b.substr(0, header + 3); }, "cut off before its header"},
      {"bytes after the end", [](std::string b) { return b + FileOf({{Poll(0)}}).substr(FileOf({}).size()); },
       "events after its end"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parsed = replay::Parse(c.damage(good), "r.replay");
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_THAT(std::get<std::string>(parsed), StartsWith("r.replay: "));
    EXPECT_THAT(std::get<std::string>(parsed), HasSubstr(c.said));
  }
}

TEST(ReplayFormat, AFileCutWhileWrittenPlaysToItsLastWholeBlock) {
  const std::string good = FileOf({{Poll(1'000'000, {"a"})}, {Poll(2'000'000), End(false, 0, 3'000'000)}});
  const std::string firstBlockOnly = FileOf({{Poll(1'000'000, {"a"})}});
  // Tries each length from the whole first block to one byte short of the full file, so the cut
  // falls at every point of the second block: before its mark, in its payload and in its checksum.
  // None of these may count as damage, unlike a changed byte in a block of full length.
  for (std::size_t size = firstBlockOnly.size(); size < good.size(); ++size) {
    SCOPED_TRACE(size);
    const replay::Replay r = Parsed(good.substr(0, size));
    EXPECT_FALSE(r.complete);
    ASSERT_EQ(EventsOf(r).size(), 1u);
    EXPECT_EQ(EventsOf(r)[0].keys, std::vector<std::string>{"a"});
  }
}

// --- The clock ---

TEST(ReplayClock, EveryTickOfTheDayReadsBackAsItself) {
  // Runs through all the ticks of a day, since rounding in the floating-point time could push a
  // single tick into its neighbour. ASSERT stops at the first one that fails instead of reporting
  // thousands.
  for (long long tick = 0; tick < replay::ClockModel::kTicksPerDay; ++tick) {
    ASSERT_EQ(platform::TicksSinceMidnight(replay::TimeOfDayOfTick(tick)), tick) << tick;
  }
}

TEST(ReplayClock, ForeseesTheHarnessClockAndIsCorrectedBothWays) {
  const std::int64_t start = 36'000'000'000'000;
  replay::ClockModel model(start);
  // On a clock that moves with modelled time, the model foresees every tick.
  for (std::int64_t now = 0; now < 20'000'000'000; now += 7'777'777) {
    ASSERT_EQ(model.Foreseen(now), platform::TicksSinceMidnight(static_cast<double>(start + now) * 1e-9)) << now;
  }
  struct Correction {
    const char* what;
    std::int64_t startNs, nowNs;
    long long read;  // relative to the tick foreseen
  };
  // 86,399.99 s is 10 ms before midnight, so one tick further on wraps round to tick 0. Starting
  // at 0 and reading one tick back wraps the other way, to the day's last tick.
  const std::vector<Correction> cases = {
      {"a tick early", start, 5'000'000'000, 1}, {"a tick late", start, 5'000'000'000, -1},
      {"far off", start, 5'000'000'000, 1000},   {"forward over midnight", 86'399'990'000'000, 0, 1},
      {"back over midnight", 0, 1'000'000, -1},
  };
  for (const Correction& c : cases) {
    SCOPED_TRACE(c.what);
    replay::ClockModel corrected(c.startNs);
    // Wrapped brings the sum back into the day's range, so the two midnight cases ask for a tick
    // the clock can really show.
    const long long read = replay::ClockModel::Wrapped(corrected.Foreseen(c.nowNs) + c.read);
    // The correction must be the smallest that yields the tick read. That is why one nanosecond to
    // the near side is enough, in the checks below, to land on the neighbouring tick.
    corrected.Correct(read, c.nowNs);
    EXPECT_EQ(corrected.Foreseen(c.nowNs), read);
    // The model now stands at the edge of the tick read: a reading later moves on for a tick read
    // late, and a reading earlier moves back for one read early.
    if (c.read > 0) {
      EXPECT_EQ(corrected.Foreseen(c.nowNs - 1), replay::ClockModel::Wrapped(read - 1));
    } else {
      EXPECT_EQ(corrected.Foreseen(c.nowNs + 1), replay::ClockModel::Wrapped(read + 1));
    }
  }
}

// --- Recording and playing ---

// A small stand-in for a game: it reads the clock and draws from chance, polls, draws a line, and
// remembers everything it met.
struct Observed {
  // Holds two kinds of value in turn: the clock's reading, then the random draw made right after
  // it. A replay that got either wrong would differ here.
  std::vector<float> clock;
  std::vector<std::string> keys;
  std::vector<std::int64_t> pollTimes;
  std::vector<double> pictureTimes;
  // Compares floats and times exactly, with no tolerance: a replay must give back the same values,
  // not close ones.
  bool operator==(const Observed&) const = default;
};

void PlayLittleGame(platform::Platform& machine, Observed& seen, int polls) {
  for (int i = 0; i < polls; ++i) {
    seen.clock.push_back(machine.Clock());
    seen.clock.push_back(machine.RandomDraw());
    const std::string key = machine.PollKey();
    // Noted only once PollKey has returned, so a poll that ends the program by throwing leaves no
    // time behind. The tests that count poll times depend on this.
    seen.pollTimes.push_back(machine.nowNanoseconds());
    if (!key.empty()) seen.keys.push_back(key);
    machine.Line({0, i % 350}, {639, (i * 7) % 350}, platform::Attribute::Of(i % 16));
    if (key == "q") machine.EndProgram(0);
  }
}

// The window's kind of host: modelled time is caught up with a "real" time that runs a little
// ahead, and the time of day runs apart from modelled time; keys come at chosen polls.
class UnevenBackend : public hosts::harness::VirtualBackend {
 public:
  explicit UnevenBackend(std::function<void(platform::Platform&, long)> keysAt) : keysAt_(std::move(keysAt)) {}
  // The time of day starts at 50,000 s and runs 1% faster than modelled time, so a clock foreseen
  // from modelled time drifts off and the recording has to carry corrections.
  double TrueTimeOfDay(const platform::Platform& platform) override { return 50'000.0 + platform.now() * 1.01; }
  void OnPoll(platform::Platform& platform) override {
    ++polls_;
    // Comes before the time is moved on, so at every third poll a picture can be shown ahead of
    // the advance, an order the replay has to keep.
    if (polls_ % 3 == 0) platform.ShowIfDue();
    keysAt_(platform, polls_);
    // The lead goes round 0, 0.7, 1.4, 2.1 and 2.8 ms, so polls that follow each other advance by
    // different amounts.
    platform.CatchUpTo(platform.now() + 0.0007 * static_cast<double>(polls_ % 5));
    // Switches at every fortieth poll: on at 40, off at 80, on again at 120.
    if (polls_ % 40 == 0) platform.SetDisplayOptions({.reduceFlashing = (polls_ / 40) % 2 == 1});
  }
  void Show(const platform::ShownPicture&, double now) override { shown.push_back(now); }
  std::vector<double> shown;

 private:
  std::function<void(platform::Platform&, long)> keysAt_;
  long polls_ = 0;
};

// Watches a replay on a virtual backend whose time the replay moves.
class Watcher : public hosts::harness::VirtualBackend, public replay::Audience {
 public:
  Watcher() { TakeTimeFromOutside(); }
  void ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) override {
    endedAt = platform.nowNanoseconds();
    endedComplete = complete;
    endedWhy = why;
    // Throwing is what gets the game out of its loop; Watch catches it and keeps the status, 0 for
    // a complete replay and 1 for any other.
    throw platform::ProgramEnd{complete ? 0 : 1};
  }
  void RecordedScreenshot(std::int64_t pictures) override { screenshots.push_back(pictures); }
  void Show(const platform::ShownPicture&, double now) override { shown.push_back(now); }
  std::vector<double> shown;
  std::vector<std::int64_t> screenshots;
  // Stays -1 unless ReplayEnded is called, which is how a test tells the game's own end from the
  // replay's.
  std::int64_t endedAt = -1;
  bool endedComplete = false;
  std::string endedWhy;
};

struct Recorded {
  std::string bytes;
  Observed seen;
  std::vector<double> shown;
  int status = 0;
};

Recorded Record(int polls, std::function<void(platform::Platform&, long)> keysAt, replay::Header header = kHeader) {
  Recorded out;
  UnevenBackend host(std::move(keysAt));
  replay::MemorySink sink;
  // Must agree with the 50,000 s at which UnevenBackend's time of day starts, whatever header the
  // caller passes.
  header.startTimeOfDayMs = 50'000'000;
  replay::Recorder recorder(host, sink, header);
  platform::Platform machine(recorder);
  try {
    PlayLittleGame(machine, out.seen, polls);
    recorder.NoteScreenshot();
    // Finish is called only in the catch below, so a run in which the game does not end itself
    // needs a throw: the stop request and one more poll bring it. When the game ends by "q", these
    // lines and the screenshot note are skipped.
    machine.RequestStop();
    machine.PollKey();
  } catch (const platform::ProgramEnd& end) {
    out.status = recorder.Finish(machine, end.status);
  }
  // Read after Finish, so that the bytes include what it writes at the end.
  out.bytes = sink.bytes();
  out.shown = host.shown;
  return out;
}

struct Watched {
  Observed seen;
  Watcher watcher;
  int status = -1;
};

void Watch(const std::string& bytes, Watched& out, int polls) {
  const replay::Replay r = Parsed(bytes);
  // The watcher is passed twice: first as the backend that shows the pictures, then as the
  // audience told of screenshots and of the end.
  replay::Player player(out.watcher, r, out.watcher);
  platform::Platform played(player, {.reduceFlashing = r.header.reduceFlashing});
  try {
    PlayLittleGame(played, out.seen, polls);
  } catch (const platform::ProgramEnd& end) {
    out.status = end.status;
  }
}

void PushKeysEveryTenthPoll(platform::Platform& platform, long poll) {
  // The letters go round from "a" to "p" (poll 10 gives "b", poll 160 gives "a"), so this never
  // pushes the "q" that would end the little game.
  if (poll % 10 == 0) platform.keys().Push(std::string(1, static_cast<char>('a' + poll / 10 % 16)));
  if (poll == 55) {
    // More than the buffer takes: the ones it drops are not recorded, nor given back.
    for (int i = 0; i < 20; ++i) platform.keys().Push("z");
  }
}

TEST(ReplayPlay, GivesTheGameWhatItWasGiven) {
  const Recorded recorded = Record(300, PushKeysEveryTenthPoll);
  // Without keys the comparison below could pass while proving nothing about them.
  ASSERT_FALSE(recorded.seen.keys.empty());
  Watched watched;
  // Allows 1000 rounds against 300 recorded, so it is the replay that ends the run and not the
  // loop's limit.
  Watch(recorded.bytes, watched, 1000);
  EXPECT_EQ(watched.seen, recorded.seen);
  EXPECT_EQ(watched.watcher.shown, recorded.shown);
  EXPECT_TRUE(watched.watcher.endedComplete) << watched.watcher.endedWhy;
  EXPECT_EQ(watched.status, 0);
  // Record notes its screenshot after the last round, so the count noted equals the number of
  // pictures shown in the whole run.
  EXPECT_EQ(watched.watcher.screenshots, std::vector<std::int64_t>{static_cast<std::int64_t>(recorded.shown.size())});
}

TEST(ReplayPlay, TheGamesOwnEndIsReachedAgain) {
  const Recorded recorded = Record(300, [](platform::Platform& platform, long poll) {
    if (poll == 120) platform.keys().Push("q");
  });
  // The "q" is pushed during poll 120 and returned by it; that poll's time is stored before
  // EndProgram is called.
  EXPECT_EQ(recorded.seen.pollTimes.size(), 120u);
  const replay::Replay r = Parsed(recorded.bytes);
  ASSERT_TRUE(r.end.has_value());
  EXPECT_TRUE(r.end->gameEnded);
  Watched watched;
  Watch(recorded.bytes, watched, 1000);
  EXPECT_EQ(watched.seen, recorded.seen);
  EXPECT_EQ(watched.watcher.endedAt, -1) << "the game ended itself, not the replay";
}

TEST(ReplayPlay, ACutReplayEndsWhereItWasCut) {
  const Recorded recorded = Record(300, PushKeysEveryTenthPoll);
  // Only the header and the first block: the recorder flushes once a second of real time, so the
  // whole run is one block here; cut it and add a block of its first polls instead.
  const replay::Replay whole = Parsed(recorded.bytes);
  replay::Reader reader(whole);
  replay::Encoder encoder;
  int polls = 0;
  // Copies events up to and including the hundredth poll and never reaches the End event, which is
  // what makes the new file a cut one.
  for (const Event* e = reader.Next(); e && polls < 100; e = reader.Next()) {
    encoder.Add(*e);
    if (e->kind == Event::Kind::kPoll) ++polls;
  }
  const std::string cut = replay::Encoder::Beginning(whole.header) + encoder.TakeBlock();
  Watched watched;
  Watch(cut, watched, 1000);
  EXPECT_FALSE(watched.watcher.endedComplete);
  // Told in the game's own time, where it stood when the replay ran out.
  EXPECT_EQ(watched.watcher.endedWhy, "r.replay: the replay is cut short after " +
                                          std::to_string(watched.seen.pollTimes.back() / 100'000'000 / 10) + "." +
                                          std::to_string(watched.seen.pollTimes.back() / 100'000'000 % 10) +
                                          " s of play (it stops without its end)");
  EXPECT_EQ(watched.status, 1);
  // The replay ends in its last poll, as the recording was cut there.
  ASSERT_EQ(watched.seen.pollTimes.size(), 99u);
  EXPECT_TRUE(
      std::equal(watched.seen.pollTimes.begin(), watched.seen.pollTimes.end(), recorded.seen.pollTimes.begin()));
}

TEST(ReplayPlay, AGameThatGoesAnotherWayIsTold) {
  const Recorded recorded = Record(300, PushKeysEveryTenthPoll);
  const replay::Replay r = Parsed(recorded.bytes);
  Watcher watcher;
  replay::Player player(watcher, r, watcher);
  platform::Platform played(player);
  // Would still be -1 if all 1000 rounds went by without the player noticing that the game had
  // left the recording.
  int status = -1;
  try {
    // Another game: it polls twice for every reading of the clock.
    for (int i = 0; i < 1000; ++i) {
      played.PollKey();
      played.PollKey();
      played.Line({0, 0}, {639, 349}, platform::Attribute::kWhite);
      played.Clock();
      played.CountLoop(50'000);
    }
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(watcher.endedComplete);
  EXPECT_THAT(watcher.endedWhy, StartsWith("r.replay: the game no longer follows the replay"));
}

// --- Files ---

struct Folder {
  Folder() {
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the X's.
    char name[] = "/tmp/flightsim-replay-XXXXXX";
    path = mkdtemp(name);
  }
  // Also runs when an ASSERT leaves the test early, so a failing test does not leave its files in
  // /tmp.
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

TEST(ReplayFile, GrowsAsPartAndIsPutInPlaceAtTheEnd) {
  Folder folder;
  const std::string path = folder / "game.replay";
  auto created = replay::FileSink::Create(path);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<replay::FileSink>>(created));
  auto& sink = *std::get<std::unique_ptr<replay::FileSink>>(created);
  const std::string bytes = FileOf({{Poll(1'000'000, {"a"}), End(false, 0, 1'000'000)}});
  // Append and Close answer with a message; an empty one means that it worked.
  EXPECT_EQ(sink.Append(bytes), "");
  EXPECT_TRUE(fs::exists(path + ".part"));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(sink.Close(), "");
  EXPECT_FALSE(fs::exists(path + ".part"));
  auto loaded = replay::Load(path);
  ASSERT_TRUE(std::holds_alternative<replay::Replay>(loaded));
  EXPECT_TRUE(std::get<replay::Replay>(loaded).complete);
}

TEST(ReplayFile, NeverReplacesAFile) {
  Folder folder;
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Create looks.
    std::ofstream(folder / "there.replay") << "mine";
    std::ofstream(folder / "cut.replay.part") << "mine too";
  }
  // In the second case the name itself is free and only its .part file exists; Create must refuse
  // all the same, or an earlier unfinished recording would be lost.
  for (const auto& [name, said] : {std::pair{"there.replay", "there.replay: already there"},
                                   std::pair{"cut.replay", "cut.replay.part: already there"}}) {
    auto created = replay::FileSink::Create(folder / name);
    ASSERT_TRUE(std::holds_alternative<std::string>(created)) << name;
    EXPECT_THAT(std::get<std::string>(created), HasSubstr(said));
  }
  // A file that appears at the name while the game is recorded is not replaced either: the
  // recording stays in its .part file, and says so.
  auto created = replay::FileSink::Create(folder / "late.replay");
  auto& sink = *std::get<std::unique_ptr<replay::FileSink>>(created);
  EXPECT_EQ(sink.Append("x"), "");
  // Written after Create has succeeded, so only the check made in Close can notice this file.
  std::ofstream(folder / "late.replay") << "someone else's";
  EXPECT_THAT(sink.Close(), HasSubstr("the replay stays in " + (folder / "late.replay.part")));
  std::ifstream kept(folder / "late.replay");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
}

TEST(ReplayFile, WhateverStandsAtThePathIsToldNotPlayed) {
  Folder folder;
  fs::create_directory(folder / "a folder");
  // Opening a pipe for reading normally waits for a writer. None comes here, so Load has to see
  // what it is without getting stuck on it.
  ASSERT_EQ(mkfifo((folder / "a pipe").c_str(), 0600), 0);
  { std::ofstream huge(folder / "huge"); }
  // Sets the size without writing the contents, so going past the limit costs the test little
  // time.
  fs::resize_file(folder / "huge", replay::kLargestFile + 10);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing", "missing: no such file"},
      {"a folder", "a folder: cannot be read (it is a folder)"},
      {"a pipe", "a pipe: cannot be read (it is a pipe)"},
      {"huge", "huge: cannot be read (it is larger than"},
  };
  for (const auto& [name, said] : cases) {
    auto loaded = replay::Load(folder / name, name);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded)) << name;
    EXPECT_THAT(std::get<std::string>(loaded), HasSubstr(said));
  }
}

}  // namespace

// --- A film of a replay ---

namespace film {

// The top left pixel's attribute and the time for which the picture is held.
struct Take {
  double seconds;
  std::uint8_t firstPixel;
};

std::vector<Take> Filmed(const std::string& bytes, double from, double to, int& status, std::string& problem) {
  const replay::Replay r = Parsed(bytes);
  std::vector<Take> takes;
  // The film calls this with each picture and the seconds it is held; `takes` and `problem` are
  // read only after the player's Finish has run.
  hosts::harness::ReplayFilm host(
      [&](const std::vector<std::uint8_t>& attributes, const std::array<int, 16>&, double seconds) {
        takes.push_back({seconds, attributes.at(0)});
      },
      from, to);
  replay::Player player(host, r, host);
  platform::Platform played(player);
  Observed seen;
  try {
    PlayLittleGame(played, seen, 100000);
  } catch (const platform::ProgramEnd& end) {
    status = player.Finish(played, end.status);
  }
  problem = host.problem();
  return takes;
}

double Total(const std::vector<Take>& takes) {
  double total = 0.0;
  for (const Take& take : takes) total += take.seconds;
  return total;
}

}  // namespace film

TEST(ReplayFilm, EachPictureHeldAsLongAsItWasShownBetweenTheTwoMoments) {
  const Recorded recorded = Record(300, PushKeysEveryTenthPoll);
  ASSERT_GT(recorded.shown.size(), 10u);
  // The modelled time at the recording's end, turned from nanoseconds to seconds; the spans below
  // are measured against it.
  const double end = Parsed(recorded.bytes).end->endNs * 1e-9;
  const double first = recorded.shown.front();
  struct Span {
    const char* what;
    double from, to;
    double expected;  // seconds
  };
  // Nothing is held before the first picture, so the whole replay gives end - first and not end.
  // The limit of 1e9 s lies far past the end and must be cut back to it. The span from 0.3 to 0.7
  // of the replay expects 0.4 of its length, which needs a picture already showing when it starts.
  const std::vector<Span> spans = {
      {"the whole replay", 0.0, 1e9, end - first},
      {"a middle stretch", end * 0.3, end * 0.7, end * 0.4},
      {"from a moment to the end", end * 0.5, 1e9, end * 0.5},
      {"beyond the end", end + 1.0, end + 2.0, 0.0},
  };
  for (const Span& span : spans) {
    SCOPED_TRACE(span.what);
    int status = -1;
    std::string problem;
    const std::vector<film::Take> takes = film::Filmed(recorded.bytes, span.from, span.to, status, problem);
    EXPECT_NEAR(film::Total(takes), span.expected, 1e-9);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(problem, "");
    // A picture replaced at once must give no take of zero length. For the span beyond the end the
    // list is empty and the total of 0 is the check.
    for (const film::Take& take : takes) EXPECT_GT(take.seconds, 0.0);
  }
}
