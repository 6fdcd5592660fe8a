#pragma once
// Replays. The game does the same thing, picture for picture, whenever it is given the same things
// from outside: the clock's ticks, the keys at the polls that took them, and how far time moved at
// each poll (which decides which pictures are shown, and when). A `Recorder` stands between the
// game's platform and a host and writes all of that down as it happens; a `Player` stands in the
// same place and gives it back, so the game plays the recorded run again. The file's format is
// told byte by byte in docs/replays.md.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.hpp"

namespace hosts::common::replay {

// The version this program writes; it reads every version up to it.
inline constexpr int kFormatVersion = 1;
// A replay's first line is this text followed by the version and a line end.
inline constexpr std::string_view kFirstLine = "flightsim replay ";
// The largest replay file read (well over a hundred hours of mission play).
inline constexpr std::size_t kLargestFile = 64u << 20;
// The largest block; a longer one is damage.
inline constexpr std::size_t kLargestBlock = 1u << 20;

struct Header {
  std::string programVersion;
  std::string host;                   // "window", "harness" or "browser"
  std::int64_t startTimeOfDayMs = 0;  // the time of day the game started at, ms after midnight
  bool reduceFlashing = false;        // the display options the game started with
};

// One thing from outside, in the order the game met it.
struct Event {
  enum class Kind : std::uint8_t {
    kClock,       // a clock reading the clock model did not foresee: `readingsBefore`, `tickDelta`
    kPoll,        // a keyboard poll: `keys`, `advanceNs`, `shownBeforeAdvance`
    kDisplay,     // the player changed how the game is shown: `reduceFlashing`
    kFocusPause,  // the game stood still while the window was away: `pausedMs`
    kScreenshot,  // the player took a screenshot (F12): `picturesShown`
    kEnd,         // the recording ended: `gameEnded`, `status`, `endNs`
  };
  Kind kind = Kind::kClock;
  std::int64_t readingsBefore = 0;  // readings since the last clock event or poll that the model foresaw
  long long tickDelta = 0;          // the tick read less the tick foreseen
  std::int64_t advanceNs = 0;       // how far modelled time moved during the poll
  bool shownBeforeAdvance = false;  // the display was offered a picture in the poll before time moved
  std::vector<std::string> keys;    // the keys that reached the buffer since the last poll
  bool partial = false;             // the poll goes on in the next poll event (written in the middle of it)
  bool reduceFlashing = false;
  std::int64_t pausedMs = 0;
  std::int64_t picturesShown = 0;  // pictures the display had shown when F12 was pressed
  bool gameEnded = false;          // the game ended itself (the farewell); else it was stopped from outside
  int status = 0;
  std::int64_t endNs = 0;  // modelled time when the recording ended
};

// Which clock tick the game reads at each moment, foreseen: the time of day moves with modelled
// time, from where the last unforeseen reading put it. A recording notes only the readings that
// differ (a tick boundary met a little early or late, the window's clock running apart from its
// modelled time), so the many readings of a frame cost nothing.
class ClockModel {
 public:
  // Whole ticks in a day (the last one cut short at midnight).
  static constexpr long long kTicksPerDay = 1'573'041;
  explicit ClockModel(std::int64_t startTimeOfDayNs);
  long long Foreseen(std::int64_t nowNs) const;
  // The game read `tick` at `nowNs` where another was foreseen: from now on the model starts from
  // the nearest moment that gives it.
  void Correct(long long tick, std::int64_t nowNs);
  // The tick `delta` ticks from `tick`, round midnight.
  static long long Wrapped(long long tick);

 private:
  std::int64_t offsetNs_;  // the time of day at modelled time 0
};

// --- Writing ---

// Turns events into the file's bytes, a block at a time.
class Encoder {
 public:
  // The longest pattern of events a run repeats.
  static constexpr std::size_t kLongestPattern = 8;

  // The first line and the header's block.
  static std::string Beginning(const Header& header);
  void Add(const Event& event);
  // The events added since the last block, as a block; empty when there are none.
  std::string TakeBlock();
  bool empty() const { return pending_.empty() && runEvents_ == 0; }

 private:
  // Writes the running run: its whole repeats as one, the rest event by event.
  void EndRun();
  void Remember(std::string bytes);
  std::string pending_;
  // The last events' bytes in this block, newest last (a run repeats some of them).
  std::vector<std::string> recent_;
  std::size_t runPeriod_ = 0;  // the pattern's length while a run goes on
  std::size_t runEvents_ = 0;  // events the run has repeated so far
};

// Where a recording's bytes go. Each call returns empty, or why it failed.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual std::string Append(std::string_view bytes) = 0;
  // The recording is complete: put it in its place.
  virtual std::string Close() = 0;
};

// Records in memory (the browser edition, the tests).
class MemorySink : public Sink {
 public:
  std::string Append(std::string_view bytes) override {
    bytes_ += bytes;
    return {};
  }
  std::string Close() override { return {}; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Notes a host makes for the recording beside what the game is given.
class Notes {
 public:
  virtual ~Notes() = default;
  virtual void NoteScreenshot() = 0;
  virtual void NoteFocusPause(double realSeconds) = 0;
};

// Stands between the platform and `inner`, passing everything through and recording what the game
// is given. The first failure to write stops the recording and is kept (`failure()`).
class Recorder : public platform::Backend, public Notes {
 public:
  Recorder(platform::Backend& inner, Sink& sink, const Header& header);

  double TrueTimeOfDay(const platform::Platform& platform) override;
  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform& platform) override;
  void Show(const platform::ShownPicture& picture, double now) override;
  // Ends the recording (closing the sink), then lets the inner backend finish.
  int Finish(platform::Platform& platform, int status) override;

  void NoteScreenshot() override;
  void NoteFocusPause(double realSeconds) override;
  // Hands what is recorded so far to the sink (also done at least once a second of real time).
  void Flush();
  // The bytes so far with an end as if the recording stopped now (the browser's "Save replay").
  std::string SnapshotWithEnd(const platform::Platform& platform) const;
  const std::string& failure() const { return failure_; }
  bool finished() const { return finished_; }
  // Ends the recording without the inner backend (main's last resort); empty or the failure.
  std::string End(const platform::Platform& platform, bool gameEnded, int status);

 private:
  void Write(std::string_view bytes);
  void FlushIfDue();
  // The poll so far; a partial one when the poll goes on.
  void RecordPoll(platform::Platform& platform, bool partial);
  Event EndEvent(const platform::Platform& platform, bool gameEnded, int status) const;

  platform::Backend& inner_;
  Sink& sink_;
  Encoder encoder_;
  ClockModel clock_;
  std::int64_t readingsForeseen_ = 0;  // since the last clock event or poll
  std::string written_;                // kept only for snapshots: see `keepBytes_`
  bool keepBytes_ = false;
  std::string failure_;
  bool finished_ = false;
  std::uint64_t keysSeen_ = 0;  // keys the buffer had taken when the recorder last looked
  bool reduceFlashing_ = false;
  std::int64_t picturesShown_ = 0;
  bool inPoll_ = false;
  bool shownInPoll_ = false;
  double pollStart_ = 0.0;
  std::int64_t pollBeforeNs_ = 0;               // modelled time when the poll (or its last part) began
  platform::Platform* pollPlatform_ = nullptr;  // during a poll
  double lastFlushReal_ = 0.0;

 public:
  // The browser edition keeps the bytes to offer them at any time.
  void KeepBytes() { keepBytes_ = true; }
};

// --- Reading ---

// A replay file's bytes checked whole: every block's checksum and every event, without keeping
// the events (a long replay holds millions of polls); a Reader then goes through them.
struct Replay {
  Header header;
  std::string bytes;            // the whole file
  std::size_t eventsStart = 0;  // where the first event block begins
  std::size_t eventsEnd = 0;    // where the last whole block ends
  bool complete = false;        // it ends with the recording's end
  std::optional<Event> end;     // that end
  std::string name;             // the file as messages name it (or "the link")
  std::string cut;              // for a cut file: where, in words ("cut off in block 14")
  std::int64_t recordedNs = 0;  // the time its polls moved on (the game's drawing moves it further)
};

// Checks `bytes`, read from a file shown as `name` ("the link" for the browser's links). A replay,
// or one line saying what is wrong, beginning with the name.
std::variant<Replay, std::string> Parse(std::string bytes, const std::string& name);

// Goes through a checked replay's events in order.
class Reader {
 public:
  explicit Reader(const Replay& replay);
  // The next event, or nothing at the end.
  const Event* Next();
  // The next event without taking it.
  const Event* Peek();
  // Why the events stopped before the end of the last whole block, or empty.
  const std::string& damage() const { return damage_; }

 private:
  bool DecodeOne();
  const Replay& replay_;
  std::size_t at_;
  std::size_t blockEnd_ = 0;
  std::vector<std::string_view> recent_;   // the last events' bytes in this block, newest last
  std::vector<std::string_view> pattern_;  // a run's events
  std::uint64_t runLeft_ = 0;              // events of the run still to come
  std::size_t runAt_ = 0;
  Event current_;
  bool havePeeked_ = false;
  bool finished_ = false;
  std::string damage_;
};

// --- Playing ---

// What a host does with a replay's end and its notes.
class Audience {
 public:
  virtual ~Audience() = default;
  // The replay has nothing more for the game: the host keeps the picture and ends the program
  // itself (it throws platform::ProgramEnd and never returns). `complete` is false for a cut file
  // or a replay the game no longer follows; `why` then says so.
  virtual void ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) = 0;
  // The recording's player pressed F12 with this many pictures shown.
  virtual void RecordedScreenshot(std::int64_t /*picturesShown*/) {}
};

// Stands between the platform and `inner`, giving the game what the replay recorded. `inner`
// shows the pictures and keeps the pace; its own keys are not the game's.
class Player : public platform::Backend {
 public:
  Player(platform::Backend& inner, const Replay& replay, Audience& audience);

  double TrueTimeOfDay(const platform::Platform& platform) override;
  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform& platform) override;
  void Show(const platform::ShownPicture& picture, double now) override;
  int Finish(platform::Platform& platform, int status) override;

  bool ended() const { return ended_; }
  std::int64_t picturesShown() const { return picturesShown_; }

 private:
  // Takes the notes ahead of the next clock reading or poll.
  void TakeNotes(platform::Platform* platform);
  [[noreturn]] void End(platform::Platform& platform);
  // The recording was stopped from outside (a window closed, a signal) by this moment.
  bool StoppedFromOutsideBy(const platform::Platform& platform);
  std::string Diverged(std::string_view wanted) const;

  platform::Backend& inner_;
  const Replay& replay_;
  Audience& audience_;
  Reader reader_;
  ClockModel clock_;
  std::int64_t readingsSinceEvent_ = 0;  // since the last clock event or poll
  std::string divergence_;
  bool ended_ = false;
  std::int64_t picturesShown_ = 0;
};

// The time of day a recorded tick stands for: the middle of the tick, which the clock reads back
// as that tick.
double TimeOfDayOfTick(long long tick);

}  // namespace hosts::common::replay
