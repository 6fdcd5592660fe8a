/*
 * Works out where the game's window goes, in plain arithmetic on rectangles. Both public functions
 * first take the frame's borders off the usable area, then choose an inner size that suits that
 * room and an inner position that leaves space for the frame. One makes a fresh centred placement,
 * with a note when the requested scale had to be reduced; the other adjusts an existing rectangle.
 */
#include "hosts/window/window_fit.hpp"

#include <algorithm>

namespace hosts::window {

namespace {

// The picture is 4:3; the default window is twice the 640 x 480 of a --scale step.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr int kLargestDefaultWidth = 1280;
constexpr int kScaleStepWidth = 640;
constexpr int kScaleStepHeight = 480;

struct Size {
  int width;
  int height;
};

// The room for the inner area once the frame is around it; never less than a pixel.
Size Room(const Rect& usable, const FrameBorders& frame) {
  return {std::max(1, usable.width - frame.left - frame.right), std::max(1, usable.height - frame.top - frame.bottom)};
}

// Counts whole 4 x 3 units so the ratio stays exact. A room of 1000 x 700 with widest 1280 gives
// min(250, 233, 320) = 233 units, so 932 x 699. At least one unit is returned, even if the room is
// smaller.
Size LargestFourByThree(Size room, int widest) {
  const int units =
      std::max(1, std::min({room.width / kAspectWidth, room.height / kAspectHeight, widest / kAspectWidth}));
  return {units * kAspectWidth, units * kAspectHeight};
}

Rect Centred(Size size, const Rect& usable, const FrameBorders& frame) {
  const Size room = Room(usable, frame);
  return {usable.x + frame.left + (room.width - size.width) / 2, usable.y + frame.top + (room.height - size.height) / 2,
          size.width, size.height};
}

std::string Dimensions(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

WindowPlacement PlaceFirstWindow(const Rect& usable, const FrameBorders& frame, int scale) {
  const Size room = Room(usable, frame);
  if (scale <= 0) return {Centred(LargestFourByThree(room, kLargestDefaultWidth), usable, frame), std::nullopt};

  const Size asked{kScaleStepWidth * scale, kScaleStepHeight * scale};
  if (asked.width <= room.width && asked.height <= room.height) return {Centred(asked, usable, frame), std::nullopt};

  // Whole steps only: a room of 1900 x 1000 gives min(2, 2), so --scale 3 becomes 1280 x 960. Zero
  // means not even one step fits, and the 4:3 fallback takes over.
  const int fitting = std::min(room.width / kScaleStepWidth, room.height / kScaleStepHeight);
  const Size given =
      fitting >= 1 ? Size{kScaleStepWidth * fitting, kScaleStepHeight * fitting} : LargestFourByThree(room, room.width);
  std::string note =
      "--scale " + std::to_string(scale) + " (" + Dimensions(asked.width, asked.height) +
      ") does not fit the screen's " + Dimensions(room.width, room.height) + "; using " +
      (fitting >= 1 ? "--scale " + std::to_string(fitting) + " (" + Dimensions(given.width, given.height) + ")"
                    : Dimensions(given.width, given.height));
  return {Centred(given, usable, frame), std::move(note)};
}

Rect KeepOnScreen(const Rect& inner, const Rect& usable, const FrameBorders& frame) {
  const Size room = Room(usable, frame);
  Rect kept = inner;
  // The lower bound is capped by the room because std::clamp needs its low bound no higher than
  // its high one.
  kept.width = std::clamp(inner.width, std::min(kLeastWindowWidth, room.width), room.width);
  kept.height = std::clamp(inner.height, std::min(kLeastWindowHeight, room.height), room.height);
  const int left = usable.x + frame.left;
  const int top = usable.y + frame.top;
  // Uses the size already clamped above, so the upper limit can't fall below left. With left 8,
  // room 1000 and width 800, x stays within 8 to 208.
  kept.x = std::clamp(inner.x, left, left + room.width - kept.width);
  kept.y = std::clamp(inner.y, top, top + room.height - kept.height);
  return kept;
}

}  // namespace hosts::window
