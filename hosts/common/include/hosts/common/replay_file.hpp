#pragma once
// Replays as files: read whole and checked, and written as they happen into `FILE.part`, renamed
// to `FILE` when the recording ends in order. What is left as `.part` after a crash plays back to
// where it was cut.
#include <memory>
#include <string>
#include <variant>

#include "hosts/common/replay.hpp"

namespace hosts::common::replay {

// Reads and checks the replay at `path` (bounded, without blocking, never throwing), named
// `shownAs` in what it says (the path itself when empty).
std::variant<Replay, std::string> Load(const std::string& path, const std::string& shownAs = {});

// The `.part` file a recording to `path` grows in.
std::string PartPath(const std::string& path);

class FileSink : public Sink {
 public:
  // Starts `path`'s `.part` file. Refused, with the reason naming the file, when `path` or its
  // `.part` file is already there: a recording never replaces a file.
  static std::variant<std::unique_ptr<FileSink>, std::string> Create(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  std::string Append(std::string_view bytes) override;
  // Syncs the file and renames it into place (never over a file that appeared meanwhile).
  std::string Close() override;
  const std::string& path() const { return path_; }

 private:
  FileSink(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};

}  // namespace hosts::common::replay
