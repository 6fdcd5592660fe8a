/*
 * Records a program's run as a compact stream of events and plays it back through the same backend
 * interface. Recorder wraps a platform backend and turns polls, display changes and unforeseen
 * clock readings into events; Encoder folds repeats into runs and frames the bytes in blocks with
 * a checksum. Parse checks a whole file up front, Reader then decodes it one event at a time, and
 * Player feeds those events to the game in place of live input. Recorder and Player each hold a
 * ClockModel and must correct it at the same readings with the same values, because the file holds
 * only differences from it. Encoder, Parse and Reader likewise must remember the same recent
 * events, or a run would repeat the wrong ones.
 */
#include "hosts/common/replay.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/clock.hpp"

namespace hosts::common::replay {
namespace {

// --- The bytes (docs/replays.md) ---

constexpr char kBlockMark = 'b';
constexpr char kHeaderMark = 'H';
constexpr std::uint8_t kPollShortest = 0x00;       // 0x00..0x3F: a poll with no keys, 0..63 ms
constexpr std::uint8_t kPollShownShortest = 0x40;  // 0x40..0x7F: the same, with a picture shown first
constexpr std::int64_t kShortPollMostMs = 63;
constexpr std::uint8_t kPollFull = 0x80;
constexpr std::uint8_t kClockTickLater = 0x90;    // one tick after the one foreseen
constexpr std::uint8_t kClockTickEarlier = 0x91;  // one tick before
constexpr std::uint8_t kClockTickDelta = 0x92;
constexpr std::uint8_t kRepeat = 0xA0;
constexpr std::uint8_t kDisplay = 0xB0;
constexpr std::uint8_t kFocusPause = 0xB1;
constexpr std::uint8_t kScreenshot = 0xB2;
constexpr std::uint8_t kEnd = 0xBF;
// A full poll's flags.
constexpr std::uint8_t kShownFirst = 1;
constexpr std::uint8_t kAdvanceInNanoseconds = 2;
constexpr std::uint8_t kHasKeys = 4;
constexpr std::uint8_t kPartial = 8;
constexpr std::int64_t kMillisecond = 1'000'000;
// More keys than the buffer holds never reach it between two polls.
constexpr std::uint64_t kMostKeysAPoll = 64;
constexpr std::uint64_t kLongestKey = 8;
constexpr std::uint64_t kLongestHeaderText = 256;

// Seven bits to a byte, lowest first, with the top bit set on each byte but the last: 300 becomes
// 0xAC 0x02, and 0 is one zero byte.
void PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Interleaves the signs so that small negative numbers stay short as varints too: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t ZigZag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t UnZigZag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

void PutText(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out += text;
}

// Reads from a span of bytes; every read checks its bounds.
struct Cursor {
  std::string_view bytes;
  std::size_t at = 0;
  // Once set it stays set, so a caller may make several reads and test it once. Until then the
  // values read mean nothing: a read past the end gives 0.
  bool failed = false;

  bool AtEnd() const { return at >= bytes.size(); }
  std::uint8_t Byte() {
    if (at >= bytes.size()) {
      failed = true;
      return 0;
    }
    return static_cast<std::uint8_t>(bytes[at++]);
  }
  std::uint64_t Varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      if (failed) return 0;
      value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        // The tenth byte has room for bit 63 alone, so a value above 1 there would not fit in 64
        // bits. A tenth byte that asks for an eleventh falls out of the loop and fails as well.
        if (shift == 63 && b > 1) failed = true;
        return value;
      }
    }
    failed = true;
    return 0;
  }
  std::string Text(std::uint64_t longest) {
    const std::uint64_t size = Varint();
    // The size is compared with what is left, not added to the position, so a huge size from a
    // damaged file cannot overflow the sum.
    if (failed || size > longest || size > bytes.size() - at) {
      failed = true;
      return {};
    }
    std::string text(bytes.substr(at, size));
    at += size;
    return text;
  }
  // Lowest byte first, the order in which Framed() writes the checksum. The failure flag tells a
  // short read from a real value.
  std::uint32_t Fixed32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return value;
  }
};

// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320).
std::uint32_t Crc32(std::string_view bytes) {
  // Built on the first call. Entry n is what eight single-bit steps make of the byte n, so the
  // loop below needs one lookup a byte.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Mark, payload length as a varint, payload, then four checksum bytes. The checksum covers the
// payload alone, so a payload of 100 bytes makes a block of 106.
std::string Framed(std::string_view payload) {
  std::string block(1, kBlockMark);
  PutVarint(block, payload.size());
  block += payload;
  const std::uint32_t crc = Crc32(payload);
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return block;
}

// Gives the same bytes for equal events, which is what lets Encoder find repeats by comparing
// strings. Counts and times below zero are written as 0, since a negative number cast to unsigned
// would take ten bytes and read back as something else.
std::string Encoded(const Event& event) {
  std::string out;
  switch (event.kind) {
    case Event::Kind::kClock: {
      // A difference of one tick either way is told by the tag alone; a larger one is written
      // after the count of readings.
      const std::uint8_t tag = event.tickDelta == 1    ? kClockTickLater
                               : event.tickDelta == -1 ? kClockTickEarlier
                                                       : kClockTickDelta;
      out.push_back(static_cast<char>(tag));
      PutVarint(out, static_cast<std::uint64_t>(std::max<std::int64_t>(0, event.readingsBefore)));
      if (tag == kClockTickDelta) PutVarint(out, ZigZag(event.tickDelta));
      break;
    }
    case Event::Kind::kPoll: {
      const bool inMilliseconds = event.advanceNs % kMillisecond == 0;
      const std::int64_t ms = event.advanceNs / kMillisecond;
      // A poll of 16 ms with nothing else is the single byte 0x10, or 0x50 if a picture was shown
      // first. Keys, a part of a poll, 64 ms or more, or a fraction of a millisecond need the full
      // form.
      if (event.keys.empty() && inMilliseconds && ms <= kShortPollMostMs && !event.partial) {
        out.push_back(static_cast<char>((event.shownBeforeAdvance ? kPollShownShortest : kPollShortest) + ms));
        break;
      }
      out.push_back(static_cast<char>(kPollFull));
      std::uint8_t flags = 0;
      if (event.shownBeforeAdvance) flags |= kShownFirst;
      if (!inMilliseconds) flags |= kAdvanceInNanoseconds;
      if (!event.keys.empty()) flags |= kHasKeys;
      if (event.partial) flags |= kPartial;
      out.push_back(static_cast<char>(flags));
      // Whole milliseconds keep the number short: 100 ms takes one byte as 100, but four as
      // 100000000 nanoseconds. The flag written before tells the decoder which unit to use.
      PutVarint(out, static_cast<std::uint64_t>(inMilliseconds ? ms : event.advanceNs));
      if (!event.keys.empty()) {
        PutVarint(out, event.keys.size());
        for (const std::string& key : event.keys) PutText(out, key);
      }
      break;
    }
    case Event::Kind::kDisplay:
      out.push_back(static_cast<char>(kDisplay));
      out.push_back(static_cast<char>(event.reduceFlashing ? 1 : 0));
      break;
    case Event::Kind::kFocusPause:
      out.push_back(static_cast<char>(kFocusPause));
      PutVarint(out, static_cast<std::uint64_t>(std::max<std::int64_t>(0, event.pausedMs)));
      break;
    case Event::Kind::kScreenshot:
      out.push_back(static_cast<char>(kScreenshot));
      PutVarint(out, static_cast<std::uint64_t>(std::max<std::int64_t>(0, event.picturesShown)));
      break;
    case Event::Kind::kEnd:
      out.push_back(static_cast<char>(kEnd));
      out.push_back(static_cast<char>(event.gameEnded ? 1 : 0));
      PutVarint(out, ZigZag(event.status));
      PutVarint(out, static_cast<std::uint64_t>(std::max<std::int64_t>(0, event.endNs)));
      break;
  }
  return out;
}

// Decodes one event (not a repeat) at `in`; false on damage.
bool DecodeEvent(Cursor& in, Event& event) {
  const std::uint8_t tag = in.Byte();
  if (in.failed) return false;
  // Reader decodes into the same object again and again, so the fields and keys of the event
  // before must go first.
  event = Event{};
  if (tag < kPollFull) {
    event.kind = Event::Kind::kPoll;
    event.shownBeforeAdvance = tag >= kPollShownShortest;
    event.advanceNs = static_cast<std::int64_t>(tag & 0x3F) * kMillisecond;
    return true;
  }
  switch (tag) {
    case kPollFull: {
      event.kind = Event::Kind::kPoll;
      const std::uint8_t flags = in.Byte();
      // An unknown flag might mean further bytes to read, so the event is refused instead of being
      // read out of step.
      if (flags & ~(kShownFirst | kAdvanceInNanoseconds | kHasKeys | kPartial)) return false;
      event.shownBeforeAdvance = (flags & kShownFirst) != 0;
      event.partial = (flags & kPartial) != 0;
      const std::uint64_t advance = in.Varint();
      // The limit is set in the unit of the number, so that the multiplication to nanoseconds
      // stays at or below 2^62 and fits the signed type.
      const std::uint64_t most = (flags & kAdvanceInNanoseconds) ? (1ull << 62) : (1ull << 62) / kMillisecond;
      if (in.failed || advance > most) return false;
      event.advanceNs = static_cast<std::int64_t>(advance) * ((flags & kAdvanceInNanoseconds) ? 1 : kMillisecond);
      if (flags & kHasKeys) {
        const std::uint64_t count = in.Varint();
        if (in.failed || count == 0 || count > kMostKeysAPoll) return false;
        for (std::uint64_t i = 0; i < count; ++i) {
          std::string key = in.Text(kLongestKey);
          if (in.failed || key.empty()) return false;
          event.keys.push_back(std::move(key));
        }
      }
      return !in.failed;
    }
    case kClockTickLater:
    case kClockTickEarlier:
    case kClockTickDelta: {
      event.kind = Event::Kind::kClock;
      // Keeping 62 bits makes the signed value non-negative whatever the bytes hold. The other
      // counts and times in this function are treated alike.
      event.readingsBefore = static_cast<std::int64_t>(in.Varint() & ((1ull << 62) - 1));
      event.tickDelta = tag == kClockTickLater ? 1 : -1;
      if (tag == kClockTickDelta) event.tickDelta = UnZigZag(in.Varint());
      // Within half a day either way; none is no event at all.
      const long long most = ClockModel::kTicksPerDay / 2;
      return !in.failed && event.tickDelta != 0 && event.tickDelta <= most && event.tickDelta >= -most;
    }
    case kDisplay: {
      event.kind = Event::Kind::kDisplay;
      const std::uint8_t flags = in.Byte();
      event.reduceFlashing = flags == 1;
      return !in.failed && flags <= 1;
    }
    case kFocusPause:
      event.kind = Event::Kind::kFocusPause;
      event.pausedMs = static_cast<std::int64_t>(in.Varint() & ((1ull << 62) - 1));
      return !in.failed;
    case kScreenshot:
      event.kind = Event::Kind::kScreenshot;
      event.picturesShown = static_cast<std::int64_t>(in.Varint() & ((1ull << 62) - 1));
      return !in.failed;
    case kEnd: {
      event.kind = Event::Kind::kEnd;
      const std::uint8_t how = in.Byte();
      event.gameEnded = how == 1;
      // Held in 64 bits until the range check at the end, so that a number too large for an int is
      // refused and not wrapped into the range.
      const std::int64_t status = UnZigZag(in.Varint());
      event.status = static_cast<int>(status);
      event.endNs = static_cast<std::int64_t>(in.Varint() & ((1ull << 62) - 1));
      return !in.failed && how <= 1 && status >= -255 && status <= 255;
    }
    default:
      return false;
  }
}

// The longest run: a few bytes must not stand for more than the file could ever have recorded.
constexpr std::uint64_t kLongestRun = 1ull << 40;

// Both numbers must be zero or more; then the subtraction cannot overflow, and a sum too large
// stops at the maximum.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  return b > kMost - a ? kMost : a + b;
}
std::int64_t SaturatingTimes(std::int64_t a, std::uint64_t times) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  if (a == 0) return 0;
  return times > static_cast<std::uint64_t>(kMost / a) ? kMost : a * static_cast<std::int64_t>(times);
}

// Tenths of a second, rounded half up, without printf's float code (which would weigh on the
// browser edition's download).
std::string Seconds(std::int64_t ns) {
  // For example, 1250000000 ns gives 13 tenths and so "1.3", while one nanosecond less gives
  // "1.2".
  const std::int64_t tenths = (std::max<std::int64_t>(0, ns) + 50'000'000) / 100'000'000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

// --- The clock model ---

namespace {
constexpr std::int64_t kDayNs = 86'400'000'000'000;
// The timer's ticks, 1193180 counts a second and 65536 a tick: a tick is 16384e9 / 298295 ns. In
// whole numbers, so the recording and every replay foresee alike on every machine; each sum is
// split so that it stays within 64 bits.
constexpr std::int64_t kTicksPerSecondTimes16384 = 298'295;
constexpr std::int64_t kBillion = 1'000'000'000;

// The remainder keeps the sign of the number divided, so a time just before midnight needs a day
// added: -1 becomes the day's last nanosecond.
std::int64_t WrapIntoDay(std::int64_t ns) {
  const std::int64_t wrapped = ns % kDayNs;
  return wrapped < 0 ? wrapped + kDayNs : wrapped;
}
// Rounds down to the tick that contains the moment. At one second, 298295 / 16384 gives 18 with
// 3383 left over; the left-over part joins the fraction of a second before the second division, so
// no part of a tick is lost.
long long TickAt(std::int64_t timeOfDayNs) {
  const std::int64_t t = WrapIntoDay(timeOfDayNs);
  const std::int64_t seconds = t / kBillion * kTicksPerSecondTimes16384;
  const std::int64_t rest = t % kBillion * kTicksPerSecondTimes16384;
  return seconds / 16384 + (seconds % 16384 * kBillion + rest) / (16384 * kBillion);
}
// The first nanosecond of tick `tick`.
std::int64_t TickStart(long long tick) {
  // Rounds up, so that TickAt() of the result is this tick again. Tick 1 begins at 54925493.2 ns,
  // so its first whole nanosecond is 54925494; the one before still belongs to tick 0.
  const std::int64_t scaled = tick * 16384;
  const std::int64_t rest = scaled % kTicksPerSecondTimes16384 * kBillion;
  return scaled / kTicksPerSecondTimes16384 * kBillion +
         (rest + kTicksPerSecondTimes16384 - 1) / kTicksPerSecondTimes16384;
}
}  // namespace

ClockModel::ClockModel(std::int64_t startTimeOfDayNs) : offsetNs_(WrapIntoDay(startTimeOfDayNs)) {}

// Each term is below one day, so the sum cannot overflow however long the program has run;
// TickAt() wraps it once more.
long long ClockModel::Foreseen(std::int64_t nowNs) const { return TickAt(offsetNs_ + WrapIntoDay(nowNs)); }

// Brings any tick, or a difference of two ticks, into 0 up to but not including kTicksPerDay.
long long ClockModel::Wrapped(long long tick) {
  const long long wrapped = tick % kTicksPerDay;
  return wrapped < 0 ? wrapped + kTicksPerDay : wrapped;
}

// Shifts the offset just far enough that Foreseen(nowNs) gives `tick`. Recorder and Player must
// both call it with the same tick and the same time, or every later foreseen reading may differ
// between them.
void ClockModel::Correct(long long tick, std::int64_t nowNs) {
  const long long foreseen = Foreseen(nowNs);
  if (tick == foreseen) return;
  // Takes the short way round midnight: tick 0 read where the day's last tick was foreseen counts
  // as one tick later, not as nearly a day earlier.
  long long later = Wrapped(tick - foreseen);
  if (later > kTicksPerDay / 2) later -= kTicksPerDay;
  // Read later than foreseen: the tick began already, so the model moves to its start; read
  // earlier: the model moves back to the tick's last moment.
  const std::int64_t at = later > 0 ? TickStart(tick) : std::min(TickStart(tick + 1), kDayNs) - 1;
  offsetNs_ = WrapIntoDay(at - WrapIntoDay(nowNs));
}

// Gives the middle of the tick, away from both edges, so that rounding in the floating-point sums
// cannot move it into a neighbouring tick.
double TimeOfDayOfTick(long long tick) {
  const double start = static_cast<double>(tick) * platform::kCountsPerTick / platform::kTimerInputHz;
  // A day is about 1573040.04 ticks, so midnight cuts the last one off after some 2 ms. Without
  // this limit its middle would lie past the end of the day.
  const double end = std::min(platform::kSecondsPerDay,
                              static_cast<double>(tick + 1) * platform::kCountsPerTick / platform::kTimerInputHz);
  return (start + end) / 2.0;
}

// --- Encoder ---

std::string Encoder::Beginning(const Header& header) {
  // The first line is plain text outside the blocks, so that Parse() can judge the version before
  // it relies on anything about the framing.
  std::string out(kFirstLine);
  out += std::to_string(kFormatVersion);
  out += '\n';
  std::string payload(1, kHeaderMark);
  // Cut to the longest text that Cursor::Text() accepts from a header; a longer one would make the
  // file unreadable from its first block.
  PutText(payload, header.programVersion.substr(0, kLongestHeaderText));
  PutText(payload, header.host.substr(0, kLongestHeaderText));
  PutVarint(payload, static_cast<std::uint64_t>(std::max<std::int64_t>(0, header.startTimeOfDayMs)));
  payload.push_back(static_cast<char>(header.reduceFlashing ? 1 : 0));
  out += Framed(payload);
  return out;
}

// Events counted in a run are remembered too, not just those written out. That way the event one
// period back is found at the same distance from the end throughout a run.
void Encoder::Remember(std::string bytes) {
  recent_.push_back(std::move(bytes));
  if (recent_.size() > kLongestPattern) recent_.erase(recent_.begin());
}

// Writes the whole repeats as a count and the remainder as plain events: 7 events of period 2
// become a repeat of 3 and one event. The remainder is smaller than the period, so it is still
// among those remembered. A run with no whole repeat is written plainly.
void Encoder::EndRun() {
  if (runPeriod_ == 0) return;
  const std::size_t whole = runEvents_ / runPeriod_;
  const std::size_t rest = runEvents_ % runPeriod_;
  if (whole > 0) {
    pending_.push_back(static_cast<char>(kRepeat));
    pending_.push_back(static_cast<char>(runPeriod_));
    PutVarint(pending_, whole);
  }
  // The events past the last whole repeat are the newest ones remembered.
  for (std::size_t i = recent_.size() - rest; i < recent_.size(); ++i) pending_ += recent_[i];
  runPeriod_ = 0;
  runEvents_ = 0;
}

// For the events A B A B A B A, the first A and B are written and the third event starts a run of
// period 2. The run then holds five events, which EndRun() writes as two repeats of the pair and a
// last A.
void Encoder::Add(const Event& event) {
  std::string bytes = Encoded(event);
  // A pattern of events that comes again and again (a waiting loop's clock reading and poll, the
  // readings within one tick) is written once and counted. The events of a run read the same each
  // time they are decoded again: a clock's "same tick" or "next tick" is relative, so a run of
  // next ticks counts the ticks up.
  if (event.kind != Event::Kind::kEnd) {
    if (runPeriod_ != 0) {
      if (bytes == recent_[recent_.size() - runPeriod_]) {
        ++runEvents_;
        Remember(std::move(bytes));
        return;
      }
      // The event that breaks a run goes on to the search below, so it may start another run at
      // once.
      EndRun();
    }
    // The shortest period is tried first, so equal events in a row make a run of period 1.
    for (std::size_t period = 1; period <= recent_.size(); ++period) {
      if (bytes == recent_[recent_.size() - period]) {
        runPeriod_ = period;
        runEvents_ = 1;
        Remember(std::move(bytes));
        return;
      }
    }
  } else {
    // The run comes before the end in time, so it must be written out first.
    EndRun();
    pending_ += bytes;
    recent_.clear();  // nothing repeats the end
    return;
  }
  pending_ += bytes;
  Remember(std::move(bytes));
}

// The open run must be closed first, since its events are so far only counted and not in the
// pending bytes. With nothing pending the result is empty, which Recorder::Write() passes over.
std::string Encoder::TakeBlock() {
  EndRun();
  if (pending_.empty()) return {};
  std::string block = Framed(pending_);
  pending_.clear();
  recent_.clear();  // a run never reaches into an earlier block
  return block;
}

// --- Recorder ---

namespace {
// POSIX's clock: the standard library's throws std::system_error on failure, whose message code
// (and printf's with it) would weigh on the browser edition's download.
double RealSeconds() {
  // The monotonic clock does not jump when someone sets the system's time, so the interval between
  // flushes holds.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

// The clock model starts from the header's time of day, and Player starts its own from the same
// field, so the two agree from the first reading.
Recorder::Recorder(platform::Backend& inner, Sink& sink, const Header& header)
    : inner_(inner),
      sink_(sink),
      clock_(header.startTimeOfDayMs * 1'000'000),
      reduceFlashing_(header.reduceFlashing),
      lastFlushReal_(RealSeconds()) {
  const std::string beginning = Encoder::Beginning(header);
  Write(beginning);
  // Kept for snapshots even before KeepBytes(), which comes after the constructor has written it.
  written_ = beginning;
}

void Recorder::Write(std::string_view bytes) {
  if (bytes.empty() || !failure_.empty() || finished_) return;
  if (keepBytes_) written_ += bytes;
  // An empty answer means success. The first failure is kept, stops all later writes and is handed
  // back by End(); the game itself plays on.
  failure_ = sink_.Append(bytes);
}

void Recorder::Flush() {
  // In the middle of a poll (the harness answering), what the poll has brought so far goes too,
  // so that a recording cut off here plays to this very moment.
  if (inPoll_ && pollPlatform_) RecordPoll(*pollPlatform_, true);
  // Closing a block costs some size: the pattern of a long run must be written out afresh in the
  // next block before it can be repeated there.
  Write(encoder_.TakeBlock());
  lastFlushReal_ = RealSeconds();
}

// Checked in real time as each poll ends, so while polls keep coming a killed process loses about
// a second of recording.
void Recorder::FlushIfDue() {
  if (RealSeconds() - lastFlushReal_ >= 1.0) Flush();
}

// A reading that falls in the foreseen tick is only counted. Any other becomes an event with the
// count so far, which tells Player which reading to change: two foreseen readings and then one a
// tick late give readingsBefore 2 and tickDelta 1.
double Recorder::TrueTimeOfDay(const platform::Platform& platform) {
  const double timeOfDay = inner_.TrueTimeOfDay(platform);
  const long long tick = platform::TicksSinceMidnight(timeOfDay);
  const std::int64_t now = platform.nowNanoseconds();
  const long long foreseen = clock_.Foreseen(now);
  if (tick == foreseen) {
    ++readingsForeseen_;
    return timeOfDay;
  }
  Event event;
  event.kind = Event::Kind::kClock;
  event.readingsBefore = readingsForeseen_;
  long long delta = ClockModel::Wrapped(tick - foreseen);
  if (delta > ClockModel::kTicksPerDay / 2) delta -= ClockModel::kTicksPerDay;
  event.tickDelta = delta;
  encoder_.Add(event);
  // Comes after the difference is taken, since it changes what the model foresees. From here on,
  // readings that keep in step with this one cost nothing.
  clock_.Correct(tick, now);
  readingsForeseen_ = 0;
  // The game gets the exact time here, while Player gives the middle of the tick, so recording and
  // replay agree to the tick and not to the fraction.
  return timeOfDay;
}

void Recorder::OnPoll(platform::Platform& platform) {
  inPoll_ = true;
  shownInPoll_ = false;
  pollStart_ = platform.now();
  pollBeforeNs_ = platform.nowNanoseconds();
  pollPlatform_ = &platform;
  // A poll that ends the program (the harness's `end`, its commands running out) is recorded too.
  struct Record {
    Recorder& recorder;
    platform::Platform& platform;
    ~Record() {
      // Cleared before anything is flushed; otherwise Flush() would take the poll as still running
      // and record it a second time as a part.
      recorder.inPoll_ = false;
      recorder.pollPlatform_ = nullptr;
      recorder.RecordPoll(platform, false);
      recorder.FlushIfDue();
    }
  } record{*this, platform};
  inner_.OnPoll(platform);
}

void Recorder::RecordPoll(platform::Platform& platform, bool partial) {
  const platform::DisplayOptions options = platform.displayOptions();
  // The display event goes ahead of its poll, because Player applies such notes just before it
  // takes the poll. A part leaves the change for the record made when the poll ends.
  if (!partial && options.reduceFlashing != reduceFlashing_) {
    reduceFlashing_ = options.reduceFlashing;
    Event display;
    display.kind = Event::Kind::kDisplay;
    display.reduceFlashing = reduceFlashing_;
    encoder_.Add(display);
  }
  Event poll;
  poll.kind = Event::Kind::kPoll;
  poll.partial = partial;
  poll.advanceNs = platform.nowNanoseconds() - pollBeforeNs_;
  poll.shownBeforeAdvance = shownInPoll_;
  const platform::KeyQueue& keys = platform.keys();
  // The newest keys stand at the back of the queue. With 5 accepted so far, 3 of them seen and 4
  // in the queue, 2 are fresh and are read from positions 2 and 3. The queue's size is the limit,
  // so the start position cannot drop below zero.
  const std::uint64_t fresh = std::min<std::uint64_t>(keys.Accepted() - keysSeen_, keys.Size());
  for (std::size_t i = keys.Size() - fresh; i < keys.Size(); ++i) poll.keys.push_back(keys.At(i));
  keysSeen_ = keys.Accepted();
  encoder_.Add(poll);
  // Player starts its count of readings again at each poll as well; the two counts must restart at
  // the same places to match.
  readingsForeseen_ = 0;
  // If this was only a part, the next part counts time and pictures from here, and the sum of the
  // parts is the whole poll.
  pollBeforeNs_ = platform.nowNanoseconds();
  shownInPoll_ = false;
}

void Recorder::OnTimeAdvanced(platform::Platform& platform) { inner_.OnTimeAdvanced(platform); }

void Recorder::Show(const platform::ShownPicture& picture, double now) {
  // A picture the window shows in a poll before it catches time up: the replay shows it there too.
  if (inPoll_ && now == pollStart_) shownInPoll_ = true;
  ++picturesShown_;
  inner_.Show(picture, now);
}

void Recorder::NoteScreenshot() {
  Event event;
  event.kind = Event::Kind::kScreenshot;
  event.picturesShown = picturesShown_;
  encoder_.Add(event);
}

void Recorder::NoteFocusPause(double realSeconds) {
  Event event;
  event.kind = Event::Kind::kFocusPause;
  // Rounded to whole milliseconds, with a negative duration taken as 0: 1.5 s is stored as 1500.
  // Player passes over the event.
  event.pausedMs = std::llround(std::max(0.0, realSeconds) * 1000.0);
  encoder_.Add(event);
}

Event Recorder::EndEvent(const platform::Platform& platform, bool gameEnded, int status) const {
  Event end;
  end.kind = Event::Kind::kEnd;
  end.gameEnded = gameEnded;
  // DecodeEvent() refuses a status outside this range, so an unusual one is clamped here to keep
  // the file readable.
  end.status = std::clamp(status, -255, 255);
  end.endNs = platform.nowNanoseconds();
  return end;
}

std::string Recorder::End(const platform::Platform& platform, bool gameEnded, int status) {
  if (finished_) return failure_;
  // The order matters: the end event is flushed while Write() still accepts bytes, then the
  // recording is marked finished and the sink closed. A second call, such as the one from Finish()
  // after an earlier End(), changes nothing and returns the first result.
  encoder_.Add(EndEvent(platform, gameEnded, status));
  Flush();
  finished_ = true;
  if (failure_.empty()) failure_ = sink_.Close();
  return failure_;
}

int Recorder::Finish(platform::Platform& platform, int status) {
  End(platform, platform.endedByGame(), status);
  return inner_.Finish(platform, status);
}

std::string Recorder::SnapshotWithEnd(const platform::Platform& platform) const {
  // Works on a copy, so the live recording's open run and pending bytes go on undisturbed. The
  // copy gets an end from outside at the present moment, which makes the snapshot a complete
  // replay.
  Encoder rest = encoder_;
  if (!finished_) rest.Add(EndEvent(platform, false, 0));
  return written_ + rest.TakeBlock();
}

// --- Reading ---

std::variant<Replay, std::string> Parse(std::string bytes, const std::string& name) {
  Replay replay;
  replay.bytes = std::move(bytes);
  const std::string_view all = replay.bytes;
  const std::size_t lineEnd = all.find('\n');
  const std::string_view line =
      all.substr(0, lineEnd == std::string_view::npos ? std::min<std::size_t>(all.size(), 64) : lineEnd);
  if (line.substr(0, kFirstLine.size()) != kFirstLine || lineEnd == std::string_view::npos) {
    return name + ": not a replay (it does not begin with \"flightsim replay\")";
  }
  const std::string_view number = line.substr(kFirstLine.size());
  const bool digits =
      !number.empty() && number.size() <= 20 && number.find_first_not_of("0123456789") == std::string_view::npos;
  // Stops growing at 1000000000, so the up to 20 digits allowed cannot overflow it. The message
  // for a later version prints the digits as they stand in the file.
  long long version = 0;
  for (const char c : digits ? number : std::string_view{})
    version = std::min(version * 10 + (c - '0'), 1'000'000'000ll);
  if (!digits || version < 1) return name + ": not a replay (its first line has no format version)";
  if (version > kFormatVersion) {
    return name + ": made by a later version of flightsim (replay format " + std::string(number) +
           "; this one reads format " + std::to_string(kFormatVersion) + " and earlier)";
  }

  // The blocks: each whole one must check; the last may be cut short.
  Cursor in{all, lineEnd + 1};
  int blockNumber = 0;
  bool haveHeader = false;
  while (!in.AtEnd()) {
    const std::size_t start = in.at;
    ++blockNumber;
    const auto damaged = [&](std::string_view what) {
      return name + ": damaged (block " + std::to_string(blockNumber) + ", at byte " + std::to_string(start) + ": " +
             std::string(what) + ")";
    };
    if (in.Byte() != static_cast<std::uint8_t>(kBlockMark)) return damaged("not the start of a block");
    const std::uint64_t size = in.Varint();
    // Tested before the cut below, so that a nonsense length is reported as damage and not taken
    // for a file that merely stops early. It also keeps the addition of 4 from overflowing.
    if (!in.failed && size > kLargestBlock) return damaged("too long");
    if (in.failed || size + 4 > all.size() - in.at) {
      // Cut while it was written: everything before it plays.
      replay.cut = "cut off in block " + std::to_string(blockNumber);
      break;
    }
    const std::string_view payload = all.substr(in.at, size);
    in.at += size;
    if (in.Fixed32() != Crc32(payload)) return damaged("its checksum does not match");
    // The first block holds the header and no events. The range of events starts out empty just
    // behind it, so a file with nothing more still parses, as one that lacks its end.
    if (!haveHeader) {
      Cursor h{payload};
      if (h.Byte() != static_cast<std::uint8_t>(kHeaderMark)) return damaged("no header");
      replay.header.programVersion = h.Text(kLongestHeaderText);
      replay.header.host = h.Text(kLongestHeaderText);
      replay.header.startTimeOfDayMs = static_cast<std::int64_t>(h.Varint() & ((1ull << 62) - 1));
      const std::uint8_t flags = h.Byte();
      replay.header.reduceFlashing = (flags & 1) != 0;
      if (h.failed) return damaged("its header is short");
      haveHeader = true;
      replay.eventsStart = replay.eventsEnd = in.at;
      continue;
    }
    // Moves only past blocks that are whole and match their checksum, so a torn last block stays
    // outside the range that the loop below and Reader go through.
    replay.eventsEnd = in.at;
  }
  if (!haveHeader) return name + ": damaged (cut off before its header)";

  // Every event, once, to find damage before anything plays. A run is checked once and counted,
  // not gone through: a few bytes may stand for years of polls.
  std::string problem;
  for (std::size_t at = replay.eventsStart; at < replay.eventsEnd && problem.empty();) {
    Cursor frame{all, at};
    frame.Byte();
    const std::size_t size = frame.Varint();
    // Ends with this block's payload, so no event can read on into the checksum, yet counts from
    // the start of the file, so the messages give positions in the file.
    Cursor in{all.substr(0, frame.at + size), frame.at};
    at = frame.at + size + 4;
    std::vector<std::int64_t> recent;  // each recent event's advance, for the runs
    while (!in.AtEnd() && problem.empty()) {
      const std::size_t start = in.at;
      if (replay.end) {
        problem = "events after its end";
        break;
      }
      if (static_cast<std::uint8_t>(all[start]) == kRepeat) {
        in.Byte();
        const std::size_t period = in.Byte();
        const std::uint64_t count = in.Varint();
        // A run may refer only to events decoded earlier in the same block, since the list of
        // recent ones starts empty in each.
        if (in.failed || period == 0 || period > recent.size() || count == 0 || count > kLongestRun) {
          problem = "a run at byte " + std::to_string(start) + " repeats what is not there";
          break;
        }
        // One pass of the pattern is summed and multiplied: events of 0 and 16 ms repeated 1000
        // times add 16 s without a loop of 2000 steps.
        std::int64_t advance = 0;
        for (std::size_t i = recent.size() - period; i < recent.size(); ++i) advance += recent[i];
        replay.recordedNs = SaturatingAdd(replay.recordedNs, SaturatingTimes(advance, count));
        // The pattern, again and again: as many times as the last events can hold.
        const std::vector<std::int64_t> pattern(recent.end() - static_cast<std::ptrdiff_t>(period), recent.end());
        // A period is at least one event, so this many copies already fill the window of recent
        // events; further ones would leave it the same.
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, Encoder::kLongestPattern); ++i) {
          recent.insert(recent.end(), pattern.begin(), pattern.end());
        }
        if (recent.size() > Encoder::kLongestPattern) {
          recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(Encoder::kLongestPattern));
        }
        continue;
      }
      Event event;
      if (!DecodeEvent(in, event)) {
        problem = "an event at byte " + std::to_string(start) + " cannot be read";
        break;
      }
      if (event.kind == Event::Kind::kEnd) {
        // Kept across blocks, so an event in a later block is found to follow the end as well.
        replay.end = event;
        recent.clear();
        continue;
      }
      const std::int64_t advance = event.kind == Event::Kind::kPoll ? event.advanceNs : 0;
      replay.recordedNs = SaturatingAdd(replay.recordedNs, advance);
      recent.push_back(advance);
      if (recent.size() > Encoder::kLongestPattern) recent.erase(recent.begin());
    }
  }
  if (!problem.empty()) return name + ": damaged (" + problem + ")";
  replay.complete = replay.end.has_value() && replay.cut.empty();
  // The file stops neatly between two blocks, as when the process was killed after a flush. Player
  // shows this text when the events run out.
  if (!replay.complete && replay.cut.empty()) replay.cut = "it stops without its end";
  replay.name = name;
  return replay;
}

// --- Reader ---

Reader::Reader(const Replay& replay) : replay_(replay), at_(replay.eventsStart) {}

// Takes the next event from the open run if there is one, otherwise from the bytes. False means
// the end of the events, or damage if damage_ was set.
bool Reader::DecodeOne() {
  const std::string_view all = replay_.bytes;
  if (runLeft_ > 0) {
    --runLeft_;
    const std::string_view bytes = pattern_[runAt_++ % pattern_.size()];
    // Remembered as Encoder does it, so that a later run in this block counts back to the same
    // events.
    recent_.push_back(bytes);
    if (recent_.size() > Encoder::kLongestPattern) recent_.erase(recent_.begin());
    Cursor again{bytes};
    return DecodeEvent(again, current_);
  }
  // Into the next block when this one is done.
  while (at_ >= blockEnd_) {
    // blockEnd_ is 0 until the first block is opened; after that, the four checksum bytes must be
    // skipped to reach the next mark. The loop also passes over a block with an empty payload.
    if (blockEnd_ != 0) at_ = blockEnd_ + 4;
    if (at_ >= replay_.eventsEnd) return false;
    Cursor frame{all, at_};
    frame.Byte();
    const std::uint64_t size = frame.Varint();
    at_ = frame.at;
    blockEnd_ = at_ + size;
    recent_.clear();
  }
  Cursor in{all.substr(0, blockEnd_), at_};
  const std::uint8_t tag = static_cast<std::uint8_t>(all[at_]);
  if (tag == kRepeat) {
    in.Byte();
    const std::size_t period = in.Byte();
    const std::uint64_t count = in.Varint();
    if (in.failed || period == 0 || period > recent_.size() || count == 0 || count > kLongestRun) {
      damage_ = "a run at byte " + std::to_string(at_) + " repeats what is not there";
      return false;
    }
    at_ = in.at;
    // The run's events are the last `period` ones, again and again; afterwards they are still the
    // last ones.
    pattern_.assign(recent_.end() - static_cast<std::ptrdiff_t>(period), recent_.end());
    // Cannot overflow: the count is at most 2^40 and the period was read from one byte.
    runLeft_ = count * period;
    runAt_ = 0;
    // Goes one level deep at most, because the run now has at least one event and the branch at
    // the top takes it.
    return DecodeOne();
  }
  if (!DecodeEvent(in, current_)) {
    damage_ = "an event at byte " + std::to_string(at_) + " cannot be read";
    return false;
  }
  if (current_.kind == Event::Kind::kEnd)
    recent_.clear();  // nothing repeats the end
  else {
    // The raw bytes are kept rather than the event, so a run can decode them again.
    recent_.push_back(all.substr(at_, in.at - at_));
    if (recent_.size() > Encoder::kLongestPattern) recent_.erase(recent_.begin());
  }
  at_ = in.at;
  return true;
}

const Event* Reader::Peek() {
  if (!havePeeked_) {
    if (finished_) return nullptr;
    if (!DecodeOne()) {
      finished_ = true;
      return nullptr;
    }
    havePeeked_ = true;
  }
  // Points at the one event object that is decoded into again, so what it shows lasts only until
  // the next event is decoded. Player copies a poll before it peeks further.
  return &current_;
}

const Event* Reader::Next() {
  const Event* event = Peek();
  havePeeked_ = false;
  return event;
}

// --- Player ---

Player::Player(platform::Backend& inner, const Replay& replay, Audience& audience)
    : inner_(inner),
      replay_(replay),
      audience_(audience),
      reader_(replay),
      clock_(replay.header.startTimeOfDayMs * 1'000'000) {}

// Consumes the events that the game does not ask for and stops at the first one it must meet
// itself. Without a platform a display change also stops it and waits for the next poll, which has
// one to apply it to.
void Player::TakeNotes(platform::Platform* platform) {
  for (const Event* event = reader_.Peek(); event; event = reader_.Peek()) {
    if (event->kind == Event::Kind::kScreenshot) {
      audience_.RecordedScreenshot(event->picturesShown);
    } else if (event->kind == Event::Kind::kFocusPause) {
      // The game stood still: nothing to give it.
    } else if (event->kind == Event::Kind::kDisplay && platform) {
      platform->SetDisplayOptions({.reduceFlashing = event->reduceFlashing});
    } else {
      return;
    }
    reader_.Next();
  }
}

std::string Player::Diverged(std::string_view wanted) const {
  return replay_.name + ": the game no longer follows the replay: it asked for " + std::string(wanted) +
         " where the recording has something else";
}

double Player::TrueTimeOfDay(const platform::Platform& platform) {
  TakeNotes(nullptr);
  const std::int64_t now = platform.nowNanoseconds();
  long long tick = clock_.Foreseen(now);
  const Event* event = reader_.Peek();
  // The event is due once as many readings have passed as were counted in the recording. With
  // readingsBefore 2, the first two readings get the foreseen tick and the third the changed one.
  if (event && event->kind == Event::Kind::kClock && event->readingsBefore == readingsSinceEvent_) {
    tick = ClockModel::Wrapped(tick + event->tickDelta);
    clock_.Correct(tick, now);
    reader_.Next();
    readingsSinceEvent_ = 0;
  } else {
    ++readingsSinceEvent_;
  }
  return TimeOfDayOfTick(tick);
}

void Player::OnPoll(platform::Platform& platform) {
  TakeNotes(&platform);
  const Event* event = reader_.Peek();
  if (!event || event->kind != Event::Kind::kPoll) {
    // Past the recording's end (or where it was cut), or the game went another way.
    if (event && (event->kind != Event::Kind::kEnd || event->gameEnded)) divergence_ = Diverged("the keys");
    // Does not return, as End() throws; below this point the next event is known to be a poll.
    End(platform);
  }
  // One poll, perhaps written in parts; the last part may be missing from a cut file.
  Event poll = *reader_.Next();
  // Parts are joined until one is marked as the last: a part of 10 ms and a last one of 6 ms give
  // the game one poll of 16 ms, with the keys in their order.
  while (poll.partial && reader_.Peek() && reader_.Peek()->kind == Event::Kind::kPoll) {
    const Event part = *reader_.Next();
    poll.advanceNs += part.advanceNs;
    poll.keys.insert(poll.keys.end(), part.keys.begin(), part.keys.end());
    poll.partial = part.partial;
  }
  readingsSinceEvent_ = 0;
  // The picture must come before the time moves on, or it would be shown at a later moment than in
  // the recording.
  if (poll.shownBeforeAdvance) platform.ShowIfDue();
  for (const std::string& key : poll.keys) platform.keys().Push(key);
  if (poll.advanceNs > 0) platform.AdvanceNanoseconds(poll.advanceNs);
  inner_.OnPoll(platform);
  // The recording stopped right after this poll (a window closed, the harness's end), or it was
  // cut off here.
  TakeNotes(&platform);
  // Checked at once, so that the game does not run on after a poll that was the last thing
  // recorded.
  if (!reader_.Peek() || StoppedFromOutsideBy(platform)) End(platform);
}

// True once the game's time has reached the moment of an end that came from outside. An end by the
// game itself does not count: the replayed game has to reach it on its own.
bool Player::StoppedFromOutsideBy(const platform::Platform& platform) {
  const Event* next = reader_.Peek();
  return next && next->kind == Event::Kind::kEnd && !next->gameEnded && platform.nowNanoseconds() >= next->endNs;
}

void Player::OnTimeAdvanced(platform::Platform& platform) {
  inner_.OnTimeAdvanced(platform);
  // The audience has been told already; going on could call End() and tell it a second time.
  if (ended_) return;
  TakeNotes(nullptr);
  // Stopped from outside in the middle of the game's work: at the same moment here.
  if (StoppedFromOutsideBy(platform)) End(platform);
}

void Player::Show(const platform::ShownPicture& picture, double now) {
  ++picturesShown_;
  inner_.Show(picture, now);
}

int Player::Finish(platform::Platform& platform, int status) { return inner_.Finish(platform, status); }

// Tells the audience and then leaves by throwing, with exit code 0 for a replay played whole and 1
// for one that was cut or diverged. The reason is empty for a whole one, and a divergence takes
// precedence over a cut.
void Player::End(platform::Platform& platform) {
  ended_ = true;
  const bool complete = replay_.complete && divergence_.empty();
  std::string why = divergence_;
  if (why.empty() && !complete) {
    // Where the game stood when the replay ran out, in the game's own time.
    why = replay_.name + ": the replay is cut short after " + Seconds(platform.nowNanoseconds()) + " s of play (" +
          replay_.cut + ")";
  }
  audience_.ReplayEnded(platform, complete, why);
  throw platform::ProgramEnd{complete ? 0 : 1};
}

}  // namespace hosts::common::replay
