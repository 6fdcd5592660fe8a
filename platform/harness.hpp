#pragma once
// The headless harness: the whole program on a virtual clock, driven by commands read one per line
// and answered by one line of JSON each.
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/virtual_backend.hpp"

namespace platform {

class Harness : public VirtualBackend {
 public:
  Harness(std::istream& commands, std::ostream& answers, double clockStart = kDefaultClockStart);

  void OnPoll(Platform& platform) override;
  void OnTimeAdvanced(Platform& platform) override;
  void Show(const ShownPicture& picture, double now) override;

  // Called by main once the program has ended with `status`: answers a pending wait and returns
  // the harness's exit status.
  int Finish(Platform& platform, int status) override;

  // For tests of the command parser: runs one command line as if it had been read.
  void RunCommandLine(Platform& platform, std::string_view line);
  bool anyRefused() const { return refused_; }

 private:
  // Reads and answers commands until one lets the program run.
  void ReadCommands(Platform& platform);
  // Returns true when the command lets the program run on (a wait in the future).
  bool Execute(Platform& platform, std::string_view line);
  void Answer(const std::string& json);
  void Refuse(std::string_view why);
  void AnswerWait(const Platform& platform);
  void StartFrames(Platform& platform, const std::string& dir);
  bool StopFrames();

  std::istream& commands_;
  std::ostream& answers_;
  long lineNumber_ = 0;
  bool refused_ = false;
  bool waitPending_ = false;    // a wait has been read and not answered yet
  bool readingStarted_ = false;
  std::int64_t waitUntilNs_ = 0;
  bool endedByCommand_ = false;

  std::string framesDir_;
  std::ofstream framesIndex_;
  long framesWritten_ = 0;
  std::string framesFailure_;
};

}  // namespace platform
