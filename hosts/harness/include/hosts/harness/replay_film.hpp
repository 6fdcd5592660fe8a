#pragma once
// A replay turned into a film: played on the virtual clock as fast as the machine goes, each
// picture the display shows handed on with how long it stayed on the screen, between two moments
// of the replay. The animated GIF is made from it.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/replay.hpp"
#include "hosts/harness/virtual_backend.hpp"

namespace hosts::harness {

class ReplayFilm : public VirtualBackend, public hosts::common::replay::Audience {
 public:
  // A picture as shown (640 x 350 attributes and the 16 colours) and the seconds it stayed.
  using Take = std::function<void(const std::vector<std::uint8_t>& attributes, const std::array<int, 16>& palette,
                                  double seconds)>;
  // The film runs from `fromSeconds` to `toSeconds` of the replay's modelled time (to its end
  // when that is sooner).
  ReplayFilm(Take take, double fromSeconds, double toSeconds = std::numeric_limits<double>::infinity());

  void OnPoll(platform::Platform& platform) override;
  void OnTimeAdvanced(platform::Platform& platform) override;
  void Show(const platform::ShownPicture& picture, double now) override;
  int Finish(platform::Platform& platform, int status) override;
  void ReplayEnded(platform::Platform& platform, bool complete, const std::string& why) override;

  // Empty for a replay played whole (or to `toSeconds`); else where it was cut, naming the file.
  const std::string& problem() const { return problem_; }
  long pictures() const { return taken_; }

 private:
  // Hands on the picture on the screen, held until `until`.
  void TakeUntil(double until);
  void StopIfPast(platform::Platform& platform);

  Take take_;
  double from_, to_;
  std::vector<std::uint8_t> attributes_;
  std::array<int, 16> palette_{};
  std::optional<double> shownAt_;  // when the picture on the screen was shown
  bool done_ = false;
  std::string problem_;
  long taken_ = 0;
};

}  // namespace hosts::harness
