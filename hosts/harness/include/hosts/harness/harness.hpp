#pragma once
// The headless harness: the whole program on a virtual clock, driven by commands read one per line
// and answered by one line of JSON each.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/replay.hpp"
#include "hosts/harness/virtual_backend.hpp"
#include "platform/report.hpp"
#include "platform/typematic.hpp"

namespace hosts::harness {

// A number as the harness and the command line take it: decimal only,
// [+-]digits[.digits][(e|E)[+-]digits], and finite. No hexadecimal, no NaN, no infinity.
std::optional<double> ParseDecimal(std::string_view text);

class Harness : public VirtualBackend, public hosts::common::replay::Audience {
 public:
  static constexpr std::size_t kLongestLine = 65536;  // bytes; a longer line ends the run
  static constexpr std::size_t kLongestQuote = 80;    // characters of a line an error answer quotes
  static constexpr double kLatestWait = 1'000'000.0;  // virtual seconds after start a wait may reach

  Harness(std::istream& commands, std::ostream& answers, double clockStart = kDefaultClockStart);

  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform& platform) override;
  void Show(const platform::ShownPicture& picture, double now) override;

  // Called by main once the program has ended with `status`: answers a pending wait and returns
  // the harness's exit status.
  int Finish(platform::Platform& platform, int status) override;

  // For tests of the command parser: runs one command line as if it had been read.
  void RunCommandLine(platform::Platform& platform, std::string_view line);
  bool anyRefused() const { return refused_; }
  // What `state` tells of the game besides the screen.
  void SetReporter(platform::Reporter reporter) { reporter_ = std::move(reporter); }
  // Called after each answer (a recording is flushed then).
  void SetAfterAnswer(std::function<void()> afterAnswer) { afterAnswer_ = std::move(afterAnswer); }

  // Watching a replay: it moves the time and owns the keys, so the key commands are refused; a
  // wait that reaches its end says so, and later waits answer at once.
  void WatchReplay();
  void ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) override;
  void RecordedScreenshot(std::int64_t picturesShown) override;

 private:
  platform::Reporter reporter_;
  std::function<void()> afterAnswer_;
  // Refuses a key command while a replay owns the keys; true when refused.
  bool RefusedForReplay();
  // Reads and answers commands until one lets the program run.
  void ReadCommands(platform::Platform& platform);
  // How a command takes what follows its name.
  enum class ArgumentRule {
    kNone,     // nothing
    kOneWord,  // exactly one word
    kWords,    // one word or more
    kText,     // the rest of the line after the first space, trailing blanks included; may be empty
    kName,     // the rest of the line without its trailing blanks, not empty
  };
  struct Arguments {
    std::string_view rest;  // the line after the command's first space
    std::vector<std::string_view> words;
  };
  // A command's handler returns true when the program runs on (a wait in the future).
  using Handler = bool (Harness::*)(platform::Platform&, const Arguments&);
  struct Command {
    std::string_view name;
    ArgumentRule rule;
    std::string_view needs;     // what a refusal says the command needs when its argument is missing
    std::string_view takesOne;  // a one-word command: what a refusal of more words calls that word
    Handler run;
  };
  static const std::vector<Command>& Commands();

  // Returns true when the command lets the program run on (a wait in the future).
  bool Execute(platform::Platform& platform, std::string_view line);
  bool Wait(platform::Platform& platform, const Arguments& arguments);
  bool Key(platform::Platform& platform, const Arguments& arguments);
  bool Type(platform::Platform& platform, const Arguments& arguments);
  bool State(platform::Platform& platform, const Arguments& arguments);
  bool Text(platform::Platform& platform, const Arguments& arguments);
  bool Screenshot(platform::Platform& platform, const Arguments& arguments);
  bool Frames(platform::Platform& platform, const Arguments& arguments);
  bool Press(platform::Platform& platform, const Arguments& arguments);
  bool Release(platform::Platform& platform, const Arguments& arguments);
  bool End(platform::Platform& platform, const Arguments& arguments);
  // Pushes the held key's repeats that are due by now.
  void DeliverRepeats(platform::Platform& platform);
  // How many repeats were dropped since the last wait's answer; counting starts again.
  long TakeDroppedRepeats();
  void Answer(const std::string& json);
  void Refuse(std::string_view why);
  void AnswerWait(const platform::Platform& platform);
  void AnswerKeys(long dropped);
  void AnswerFramesOff();
  // Closes the frames' index and syncs their folder; empty, or why that failed.
  std::string StopFrames();
  void LosePicture(const std::string& why);

  std::istream& commands_;
  std::ostream& answers_;
  long lineNumber_ = 0;
  bool refused_ = false;
  bool waitPending_ = false;  // a wait has been read and not answered yet
  bool readingStarted_ = false;
  std::int64_t waitUntilNs_ = 0;
  bool endedByCommand_ = false;
  bool answersLost_ = false;    // nothing more can be answered: standard output failed or a signal cut it
  bool answersFailed_ = false;  // standard output failed: the exit status becomes 1
  bool writeFailed_ = false;    // a file could not be written: the exit status becomes 1

  // Keys held by `press`, repeating at the PC keyboard's standard rate; the settings are never read.
  platform::Typematic typematic_;
  long repeatsDroppedSinceAnswer_ = 0;  // repeats that found the key buffer full

  bool watchingReplay_ = false;
  bool replayEnded_ = false;
  bool replayComplete_ = true;
  std::string replayProblem_;  // a cut replay: where, told when the run ends
  // The recording's screenshots the running wait passed: the picture then shown, counted from the
  // start, and its frame's number when frames are written.
  std::vector<std::pair<std::int64_t, long>> screenshotsSinceAnswer_;
  long picturesBeforeFrames_ = 0;

  std::string framesDir_;
  long framesWritten_ = 0;
  long lostSinceAnswer_ = 0;  // pictures lost while the command now running ran
  std::string firstLossSinceAnswer_;
  long lostSinceFrames_ = 0;  // pictures lost since `frames DIR`, told by `frames off`
  std::string firstLossSinceFrames_;
};

}  // namespace hosts::harness
