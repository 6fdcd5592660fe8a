#include "hosts/window/gif_writer.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "hosts/common/atomic_file.hpp"
#include "hosts/window/argb.hpp"
#include "hosts/window/software_scaler.hpp"
#include "platform/screen.hpp"

namespace hosts::window {
namespace {

constexpr std::size_t kPixelCount = static_cast<std::size_t>(AnimatedGif::kWidth) * AnimatedGif::kHeight;
constexpr std::size_t kAttributeCount = static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight;
// Browsers show a delay under 2/100 s as 1/10 s.
constexpr int kShortestDelay = 2;
// A delay is 16 bits; a picture held longer is written as several.
constexpr int kLongestDelay = 65535;
// A pixel the scaler never makes (its alpha is always whole): unchanged, shown through.
constexpr std::uint32_t kSeeThrough = 0;
// Longer than any picture is shown, and short enough that hundredths of a second of many such
// pictures still fit the counts.
constexpr double kLongestPictureSeconds = 1e6;
// The encoded bytes reach the file in pieces of about this size.
constexpr std::size_t kFlushBytes = 1 << 20;

using Pixels = std::vector<std::uint32_t>;

struct Area {
  int left = 0, top = 0, width = 0, height = 0;
  bool empty() const { return width == 0 || height == 0; }
};

std::size_t At(int x, int y) { return static_cast<std::size_t>(y) * AnimatedGif::kWidth + static_cast<std::size_t>(x); }

// The smallest rectangle holding every pixel where the two pictures differ.
Area ChangedArea(const Pixels& before, const Pixels& after) {
  const auto rowDiffers = [&](int y) {
    return std::memcmp(&before[At(0, y)], &after[At(0, y)], AnimatedGif::kWidth * sizeof(std::uint32_t)) != 0;
  };
  int top = 0;
  while (top < AnimatedGif::kHeight && !rowDiffers(top)) ++top;
  if (top == AnimatedGif::kHeight) return {};
  int bottom = AnimatedGif::kHeight - 1;
  while (!rowDiffers(bottom)) --bottom;
  int left = AnimatedGif::kWidth, right = -1;
  for (int y = top; y <= bottom; ++y) {
    int x = 0;
    while (x < left && before[At(x, y)] == after[At(x, y)]) ++x;
    left = std::min(left, x);
    int r = AnimatedGif::kWidth - 1;
    while (r > right && before[At(r, y)] == after[At(r, y)]) --r;
    right = std::max(right, r);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// The colours of one frame, each pixel an index into them.
struct IndexedFrame {
  Area area;
  std::vector<GifColorType> colours;
  std::vector<GifByteType> indices;  // area.width x area.height
  int seeThrough = NO_TRANSPARENT_COLOR;
};

// Up to 256 colours, each given the next index the first time it is seen.
class ColourIndex {
 public:
  // The colour's index, or -1 once there would be more than 256.
  int IndexOf(std::uint32_t colour) {
    std::size_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
    while (slots_[slot].index >= 0) {
      if (slots_[slot].colour == colour) return slots_[slot].index;
      slot = (slot + 1) & (kSlots - 1);
    }
    if (colours_.size() == 256) return -1;
    slots_[slot] = {colour, static_cast<int>(colours_.size())};
    colours_.push_back(colour);
    return slots_[slot].index;
  }
  const std::vector<std::uint32_t>& colours() const { return colours_; }

 private:
  static constexpr int kSlotBits = 10;  // a quarter full at most: short probes
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  struct Slot {
    std::uint32_t colour = 0;
    int index = -1;
  };
  std::array<Slot, kSlots> slots_{};
  std::vector<std::uint32_t> colours_;
};

GifColorType ColourOf(std::uint32_t argb) {
  return {static_cast<GifByteType>(argb >> 16), static_cast<GifByteType>(argb >> 8), static_cast<GifByteType>(argb)};
}

// The area of `after` in its own colours, pixels as `before` had them shown through when
// `before` is given; nothing when it holds more than 256 colours.
std::optional<IndexedFrame> ExactColours(const Pixels* before, const Pixels& after, Area area) {
  IndexedFrame frame{area, {}, {}, NO_TRANSPARENT_COLOR};
  frame.indices.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  ColourIndex index;
  GifByteType* out = frame.indices.data();
  std::uint32_t lastColour = 0;
  int lastIndex = -1;  // runs of one colour are common: looked up once
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      const std::uint32_t pixel = after[At(x, y)];
      const std::uint32_t colour = before && (*before)[At(x, y)] == pixel ? kSeeThrough : pixel;
      if (lastIndex < 0 || colour != lastColour) {
        lastColour = colour;
        lastIndex = index.IndexOf(colour);
        if (lastIndex < 0) return std::nullopt;
      }
      *out++ = static_cast<GifByteType>(lastIndex);
    }
  }
  for (std::size_t i = 0; i < index.colours().size(); ++i) {
    const std::uint32_t colour = index.colours()[i];
    if (colour == kSeeThrough) frame.seeThrough = static_cast<int>(i);
    frame.colours.push_back(ColourOf(colour));
  }
  return frame;
}

// The area of `after` in colours chosen by giflib's median cut, pixels as `before` had them shown
// through when `before` is given (the picture stays exact there, and the colours go to what
// changed); nothing on giflib's failure.
std::optional<IndexedFrame> QuantisedColours(const Pixels* before, const Pixels& after, Area area) {
  IndexedFrame frame{area, {}, {}, NO_TRANSPARENT_COLOR};
  frame.indices.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  std::vector<GifByteType> red, green, blue;
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      if (before && (*before)[At(x, y)] == after[At(x, y)]) continue;
      const GifColorType c = ColourOf(after[At(x, y)]);
      red.push_back(c.Red);
      green.push_back(c.Green);
      blue.push_back(c.Blue);
    }
  }
  // The changed pixels as one row, one index each; the last index shows through.
  std::vector<GifColorType> colours(256);
  std::vector<GifByteType> changed(red.size());
  int size = before ? 255 : 256;
  if (GifQuantizeBuffer(static_cast<unsigned>(red.size()), 1, &size, red.data(), green.data(), blue.data(),
                        changed.data(), colours.data()) != GIF_OK)
    return std::nullopt;
  colours.resize(static_cast<std::size_t>(size));
  if (before) {
    frame.seeThrough = size;
    colours.push_back({0, 0, 0});
  }
  frame.colours = std::move(colours);
  const GifByteType* next = changed.data();
  GifByteType* out = frame.indices.data();
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      const bool unchanged = before && (*before)[At(x, y)] == after[At(x, y)];
      *out++ = unchanged ? static_cast<GifByteType>(frame.seeThrough) : *next++;
    }
  }
  return frame;
}

// What the frame leaves on the canvas.
void Paint(const IndexedFrame& frame, Pixels& canvas) {
  const GifByteType* index = frame.indices.data();
  for (int y = frame.area.top; y < frame.area.top + frame.area.height; ++y) {
    for (int x = frame.area.left; x < frame.area.left + frame.area.width; ++x, ++index) {
      if (*index == frame.seeThrough) continue;
      const GifColorType& c = frame.colours[*index];
      canvas[At(x, y)] = 0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
    }
  }
}

std::string GifReason(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "giflib error " + std::to_string(code);
}

// The hundredths of a second from the start to `seconds`, rounded.
long long Hundredths(double seconds) { return std::llround(seconds * 100.0); }

}  // namespace

class AnimatedGif::Encoder {
 public:
  Encoder(std::string path, common::AtomicFileWriter file) : path_(std::move(path)), file_(std::move(file)) {}
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() { CloseGif(); }

  std::string Open() {
    int code = 0;
    gif_ = EGifOpen(this, &Encoder::Output, &code);
    if (!gif_) return Failed(GifReason(code));
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, nullptr) == GIF_ERROR) return Failed(GifReason(gif_->Error));
    // Loop for ever: the application extension browsers read, with a count of 0.
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kForever, kForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
      return Failed(GifReason(gif_->Error));
    return error_;
  }

  void Add(const std::vector<std::uint8_t>& attributes, const std::array<int, 16>& palette, double seconds) {
    if (!error_.empty() || finished_) return;
    if (attributes.size() != kAttributeCount) {
      Failed("a picture of " + std::to_string(attributes.size()) + " attributes, not 640 x 350");
      return;
    }
    seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestPictureSeconds) : 0.0;
    latest_.resize(kPixelCount);
    const auto& bands = scaler_.Draw(attributes.data(), ArgbColours(palette),
                                     reinterpret_cast<std::uint8_t*>(latest_.data()), kWidth * 4, kWidth, kHeight);
    const bool same = pending_ && std::all_of(bands.begin(), bands.end(), [&](const SoftwareScaler::Band& band) {
                        return std::equal(&latest_[At(0, band.first)], &latest_[At(0, band.first + band.count)],
                                          &pending_->pixels[At(0, band.first)]);
                      });
    if (!same) {
      if (pending_) Settle(std::move(*pending_));
      pending_ = Picture{latest_, 0};
    }
    elapsed_ += seconds;
    pending_->endsAt = elapsed_;
  }

  const std::string& error() const { return error_; }

  std::string Finish() {
    if (finished_) return error_.empty() ? "cannot write " + path_ + ": it is already finished" : error_;
    finished_ = true;
    std::string failed = Complete();
    if (!failed.empty()) {
      CloseGif();
      file_.Discard();
    }
    return failed;
  }

 private:
  std::string Complete() {
    if (!error_.empty()) return error_;
    if (!pending_) return Failed("no pictures to write");
    Picture last = std::move(*pending_);
    pending_.reset();
    long long lastDelay = Hundredths(last.endsAt) - decided_;
    if (ready_ && ready_->pixels == last.pixels) {
      ready_->delay += lastDelay;
      lastDelay = -1;  // it only lengthened the one before
    } else if (ready_ && lastDelay < kShortestDelay) {
      const long long lacking = kShortestDelay - lastDelay;
      if (ready_->delay - lacking >= kShortestDelay) {
        ready_->delay -= lacking;
        lastDelay = kShortestDelay;
      } else {
        // Too short to lend: the last picture takes its place and its time.
        lastDelay += ready_->delay;
        ready_.reset();
      }
    }
    if (ready_) Write(ready_->pixels, ready_->delay);
    if (lastDelay >= 0) Write(last.pixels, lastDelay);
    CloseGif();
    Flush();
    if (!error_.empty()) return error_;
    if (std::string failed = file_.Commit(); !failed.empty()) return Failed(failed);
    return {};
  }

  struct Picture {
    Pixels pixels;
    double endsAt;  // seconds from the first picture's start
  };
  struct TimedPicture {
    Pixels pixels;
    long long delay;  // hundredths of a second
  };

  // The pending picture has ended: its delay is now known, and the picture before it can be written.
  void Settle(Picture picture) {
    const long long delay = Hundredths(picture.endsAt) - decided_;
    if (delay < kShortestDelay) return;  // its time goes to the next picture
    decided_ += delay;
    if (ready_ && ready_->pixels == picture.pixels) {
      ready_->delay += delay;  // back to the picture before a short one: that one lasts longer
      return;
    }
    if (ready_) Write(ready_->pixels, ready_->delay);
    ready_ = TimedPicture{std::move(picture.pixels), delay};
  }

  void Write(const Pixels& pixels, long long delay) {
    if (!error_.empty()) return;
    const bool first = canvas_.empty();
    if (first) canvas_.assign(kPixelCount, kSeeThrough);
    const Area changed = first ? Area{0, 0, kWidth, kHeight} : ChangedArea(canvas_, pixels);
    std::optional<IndexedFrame> frame;
    if (changed.empty()) {
      frame = ShowThrough();
    } else {
      frame = ExactColours(first ? nullptr : &canvas_, pixels, changed);
      if (!frame) frame = QuantisedColours(first ? nullptr : &canvas_, pixels, changed);
      if (!frame) {
        Failed("the colours could not be reduced to 256");
        return;
      }
    }
    // A delay beyond 16 bits: the rest in frames that change nothing, of about equal lengths.
    const long long parts = std::max(1LL, (delay + kLongestDelay - 1) / kLongestDelay);
    PutFrame(*frame, static_cast<int>(delay / parts + (delay % parts > 0 ? 1 : 0)));
    Paint(*frame, canvas_);
    for (long long part = 1; part < parts; ++part)
      PutFrame(ShowThrough(), static_cast<int>(delay / parts + (part < delay % parts ? 1 : 0)));
  }

  // A frame that changes nothing: one pixel shown through.
  static IndexedFrame ShowThrough() { return {{0, 0, 1, 1}, {{0, 0, 0}, {0, 0, 0}}, {0}, 0}; }

  void PutFrame(const IndexedFrame& frame, int delay) {
    if (!error_.empty()) return;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = frame.seeThrough;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    // A colour table's size is a power of two, at least two.
    int size = 2;
    while (size < static_cast<int>(frame.colours.size())) size *= 2;
    std::vector<GifColorType> colours = frame.colours;
    colours.resize(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map) {
      Failed("out of memory");
      return;
    }
    const Area& area = frame.area;
    bool written = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
                   EGifPutImageDesc(gif_, area.left, area.top, area.width, area.height, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    for (int y = 0; written && y < area.height; ++y) {
      // giflib takes the row as writable but only reads it.
      auto* row = const_cast<GifByteType*>(frame.indices.data() + static_cast<std::size_t>(y) * area.width);
      written = EGifPutLine(gif_, row, area.width) != GIF_ERROR;
    }
    if (!written && error_.empty()) Failed(GifReason(gif_->Error));
    if (buffer_.size() >= kFlushBytes) Flush();
  }

  static int Output(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<Encoder*>(gif->UserData)
        ->buffer_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return length;
  }

  void Flush() {
    if (error_.empty() && !buffer_.empty()) {
      if (std::string failed = file_.Write(buffer_); !failed.empty()) Failed(failed);
    }
    buffer_.clear();
  }

  void CloseGif() {
    if (!gif_) return;
    int code = 0;
    if (EGifCloseFile(gif_, &code) == GIF_ERROR && error_.empty()) Failed(GifReason(code));
    gif_ = nullptr;
  }

  const std::string& Failed(const std::string& reason) {
    if (error_.empty()) error_ = "cannot write " + path_ + ": " + reason;
    return error_;
  }

  std::string path_;
  common::AtomicFileWriter file_;
  GifFileType* gif_ = nullptr;
  std::string buffer_;  // encoded, not yet in the file
  std::string error_;
  bool finished_ = false;

  SoftwareScaler scaler_;
  Pixels latest_;                      // the last picture added, scaled (the scaler redraws only its changes)
  std::optional<Picture> pending_;     // the last picture, still being shown
  std::optional<TimedPicture> ready_;  // the one before, its delay known, not yet written
  Pixels canvas_;                      // what the frames written so far show
  double elapsed_ = 0;                 // seconds of all pictures added
  long long decided_ = 0;              // hundredths given to pictures so far (ready_ included)
};

std::variant<AnimatedGif, std::string> AnimatedGif::Create(const std::string& path) {
  auto file = common::AtomicFileWriter::Open(path);
  if (auto* refused = std::get_if<std::string>(&file)) return "cannot write " + path + ": " + *refused;
  auto encoder = std::make_unique<Encoder>(path, std::move(std::get<common::AtomicFileWriter>(file)));
  if (std::string failed = encoder->Open(); !failed.empty()) return failed;
  return AnimatedGif(std::move(encoder));
}

AnimatedGif::AnimatedGif(std::unique_ptr<Encoder> encoder) : encoder_(std::move(encoder)) {}
AnimatedGif::AnimatedGif(AnimatedGif&& other) noexcept = default;
AnimatedGif& AnimatedGif::operator=(AnimatedGif&& other) noexcept = default;
AnimatedGif::~AnimatedGif() = default;

void AnimatedGif::Add(const std::vector<std::uint8_t>& attributes, const std::array<int, 16>& palette, double seconds) {
  encoder_->Add(attributes, palette, seconds);
}

const std::string& AnimatedGif::error() const { return encoder_->error(); }

std::string AnimatedGif::Finish() { return encoder_->Finish(); }

}  // namespace hosts::window
