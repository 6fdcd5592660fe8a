#pragma once
// The screen's two kinds of colour. A pixel or a character holds one of sixteen attributes,
// and the palette says how each attribute looks; the background is palette entry 0, set to one
// of the 64 colours the display can show. The attributes are named by the colours they show with
// the palette the game keeps.
#include <cstdint>

namespace platform {

class Attribute {
 public:
  static const Attribute kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGrey, kDarkGrey, kLightBlue,
      kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite;

  // Any number as the screen takes it: its low four bits.
  static constexpr Attribute Of(int number) { return Attribute(static_cast<std::uint8_t>(number & 15)); }

  // The attribute number 0..15.
  constexpr int value() const { return value_; }
  friend constexpr bool operator==(Attribute, Attribute) = default;

 private:
  explicit constexpr Attribute(std::uint8_t value) : value_(value) {}
  std::uint8_t value_;
};

inline constexpr Attribute Attribute::kBlack{0};
inline constexpr Attribute Attribute::kBlue{1};
inline constexpr Attribute Attribute::kGreen{2};
inline constexpr Attribute Attribute::kCyan{3};
inline constexpr Attribute Attribute::kRed{4};
inline constexpr Attribute Attribute::kMagenta{5};
inline constexpr Attribute Attribute::kBrown{6};
inline constexpr Attribute Attribute::kLightGrey{7};
inline constexpr Attribute Attribute::kDarkGrey{8};
inline constexpr Attribute Attribute::kLightBlue{9};
inline constexpr Attribute Attribute::kLightGreen{10};
inline constexpr Attribute Attribute::kLightCyan{11};
inline constexpr Attribute Attribute::kLightRed{12};
inline constexpr Attribute Attribute::kLightMagenta{13};
inline constexpr Attribute Attribute::kYellow{14};
inline constexpr Attribute Attribute::kWhite{15};

// One of the display's 64 colours, as the background takes it: six bits, two each of red, green
// and blue (rgbRGB).
class DisplayColour {
 public:
  static const DisplayColour kBlack, kBlue;

  // Any number as the display takes it: its low six bits.
  explicit constexpr DisplayColour(int number) : value_(number & 63) {}
  constexpr int value() const { return value_; }
  friend constexpr bool operator==(DisplayColour, DisplayColour) = default;

 private:
  int value_;
};

inline constexpr DisplayColour DisplayColour::kBlack{0};
inline constexpr DisplayColour DisplayColour::kBlue{9};  // both blue bits: the sky of the missions and scenes

}  // namespace platform
