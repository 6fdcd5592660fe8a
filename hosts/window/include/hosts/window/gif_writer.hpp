#pragma once
// The pictures the display showed, as an animated GIF that loops for ever: 640 x 480, each
// picture scaled as the window's screenshot scales it at that size (SoftwareScaler), and held as
// long as it was shown.
//
// Times are kept in GIF's hundredths of a second, each rounding carried into the next picture so
// that the whole stays right. A picture shown less than 2/100 s gives its time to the next one
// (browsers show shorter delays as 1/10 s); the last picture, which has no next one, borrows what
// it lacks from the one before when that one can spare it. A picture like the one before only
// lengthens it, and after the first picture only the rectangle that changed is written, with its
// unchanged pixels transparent. A picture whose changed pixels have at most 256 colours keeps them
// exactly; with more (the scaler blends rows), the changed pixels are quantised by giflib.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hosts::window {

class AnimatedGif {
 public:
  static constexpr int kWidth = 640, kHeight = 480;

  // Opens a temporary file beside `path` (the file itself appears only at Finish); or why not,
  // naming the file.
  static std::variant<AnimatedGif, std::string> Create(const std::string& path);

  // Moved from, it is not to be used again.
  AnimatedGif(AnimatedGif&& other) noexcept;
  AnimatedGif& operator=(AnimatedGif&& other) noexcept;
  // Unfinished, the temporary file is removed and nothing is left.
  ~AnimatedGif();

  // One picture as the display showed it: 640 x 350 attributes (platform::ComposeShownPicture's
  // output), the palette's 16 entries (each a platform::PaletteColour number), shown for `seconds`
  // (a negative or not finite time counts as none, and one beyond 10^6 s as that). After a failure,
  // does nothing.
  void Add(const std::vector<std::uint8_t>& attributes, const std::array<int, 16>& palette, double seconds);

  // The first failure so far (naming the file), or empty: a long export may stop early on it.
  const std::string& error() const;

  // Writes what is pending, closes the file and puts it in place; empty, or why it failed,
  // naming the file (the file is then not made). With no picture added there is nothing to show:
  // that is a failure too; pictures shown for no time at all make a still of the last one.
  std::string Finish();

 private:
  class Encoder;
  explicit AnimatedGif(std::unique_ptr<Encoder> encoder);

  std::unique_ptr<Encoder> encoder_;
};

}  // namespace hosts::window
