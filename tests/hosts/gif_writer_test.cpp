// The animated GIF of shown pictures, read back with giflib: its size and looping, each picture's
// delay, and each frame's pixels against the window's scaler.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/window/argb.hpp"
#include "hosts/window/gif_writer.hpp"
#include "hosts/window/software_scaler.hpp"
#include "platform/screen.hpp"

namespace hosts::window {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = AnimatedGif::kWidth, kHeight = AnimatedGif::kHeight;
using Attributes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// A new temporary folder for one test, removed with all it holds when the object goes out of
// scope, even if an ASSERT leaves the test early.
struct Folder {
  Folder() {
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/flightsim-gif-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() {
    // Gives the owner full rights again, without which the entries could not be removed. This
    // covers the folder itself and not those inside it.
    chmod(path.c_str(), 0700);
    fs::remove_all(path);
  }
  // `/` binds tighter than `+`, so "cannot write " + folder / "out.gif" + ": ..." joins the path
  // first.
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    // The directory iterator gives entries in no set order; sorting lets the lists be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string path;
};

std::array<int, 16> Palette() { return platform::Screen::kOpeningPalette; }

// Picture `n`: a blue field with a red box that stands further right for each n, over a band of
// every attribute, so that the scaler blends rows where colours meet.
Attributes Picture(int n) {
  Attributes attributes(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight, 1);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      std::uint8_t& a = attributes[static_cast<std::size_t>(y) * platform::kScreenWidth + x];
      // Each attribute gets 40 columns: x = 0 to 39 gives 0 and x = 600 to 639 gives 15.
      if (y >= 300 && y < 316) a = static_cast<std::uint8_t>(x / 40);
      // Picture 0 has its box in columns 0 to 39, picture 1 in 20 to 59 and picture 3 in 60 to 99.
      if (x >= 20 * n && x < 20 * n + 40 && y >= 100 && y < 151) a = 4;
    }
  }
  return attributes;
}

// The pixels a frame is expected to show, drawn by the window's own scaler at the GIF's size. The
// row length is given in bytes, 4 to a pixel.
Pixels Scaled(const Attributes& attributes, const std::array<int, 16>& palette = Palette()) {
  Pixels pixels(static_cast<std::size_t>(kWidth) * kHeight);
  SoftwareScaler().Draw(attributes.data(), ArgbColours(palette), reinterpret_cast<std::uint8_t*>(pixels.data()),
                        kWidth * 4, kWidth, kHeight);
  return pixels;
}

// The file as a viewer shows it: each frame painted over the ones before.
struct Decoded {
  int width = 0, height = 0;
  bool loopsForever = false;
  // In hundredths of a second, the unit GIF stores.
  std::vector<int> delays;
  // The whole canvas after each frame, not just the part the frame painted.
  std::vector<Pixels> frames;
  // The rectangle that each frame covers, in canvas coordinates.
  std::vector<GifImageDesc> areas;
};

// Reports trouble with ADD_FAILURE because ASSERT macros work only in functions that return void.
// The caller then gets a result with no frames, which its own checks on the count catch.
Decoded Decode(const std::string& path) {
  Decoded decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return decoded;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return decoded;
  }
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  // Lives outside the loop so that each frame paints over the last. It starts at 0, with no alpha,
  // while painted pixels get alpha 0xFF, so a spot that was never painted cannot pass for black.
  Pixels canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // The loop count takes two blocks in a row: the 11-byte name, then 3 bytes holding a 1 and the
    // count, low byte first. A count of 0 means for ever. Stopping one short of the end keeps
    // `next` in range.
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::equal(block.Bytes, block.Bytes + 11, "NETSCAPE2.0") && next.ByteCount == 3 && next.Bytes[0] == 1)
        decoded.loopsForever = next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i << " has its delay";
    decoded.delays.push_back(control.DelayTime);
    // A frame's own colour table goes before the one shared by the file.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& area = image.ImageDesc;
    for (int y = 0; y < area.Height; ++y) {
      for (int x = 0; x < area.Width; ++x) {
        const int index = image.RasterBits[y * area.Width + x];
        // A transparent pixel leaves what earlier frames painted there. When a frame has no
        // transparent colour giflib sets this field to -1, which matches no index.
        if (index == control.TransparentColor) continue;
        const GifColorType& c = map->Colors[index];
        // The raster is as wide as the frame's area and the canvas as wide as the screen, so the
        // area's corner is added here. The colour is packed as alpha, red, green, blue, to be
        // compared with Scaled.
        canvas[static_cast<std::size_t>(area.Top + y) * gif->SWidth + area.Left + x] =
            0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
      }
    }
    decoded.areas.push_back(area);
    decoded.frames.push_back(canvas);
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

struct Shown {
  int picture;
  double seconds;
};

// Returns an empty string on success and otherwise the reason, either from Create or from Finish.
// The writer is destroyed on return, so callers look at the folder after all its cleaning up.
std::string WriteGif(const std::string& path, const std::vector<Shown>& shown) {
  auto created = AnimatedGif::Create(path);
  if (auto* refused = std::get_if<std::string>(&created)) return *refused;
  AnimatedGif& gif = std::get<AnimatedGif>(created);
  for (const Shown& s : shown) gif.Add(Picture(s.picture), Palette(), s.seconds);
  return gif.Finish();
}

struct DelayCase {
  const char* what;
  std::vector<Shown> shown;
  std::vector<int> delays;    // hundredths of a second, frame by frame
  std::vector<int> pictures;  // the picture each frame shows
};

TEST(AnimatedGif, HoldsEachPictureAsLongAsItWasShown) {
  // Times are rounded at each picture's end, not one by one: three of 1/30 s end at 3.33, 6.67 and
  // 10 hundredths, rounded 3, 7 and 10, hence 3, 4, 3. At 1/60 s the ends round to 2, 3, 5, 7, 8,
  // 10; the second and fifth pictures would get 1 hundredth, so they are dropped and the next ones
  // get 3. A delay is stored in 16 bits, at most 65535, so 700 s becomes two frames of 35000.
  const DelayCase cases[] = {
      {"three pictures of 1/30 s carry their rounding",
       {{0, 1 / 30.}, {1, 1 / 30.}, {2, 1 / 30.}},
       {3, 4, 3},
       {0, 1, 2}},
      {"a picture under 2/100 s gives its time to the next", {{0, 0.1}, {1, 0.01}, {2, 0.1}}, {10, 11}, {0, 2}},
      {"a negative time counts as none", {{0, 0.1}, {1, -5}, {2, 0.1}}, {10, 10}, {0, 2}},
      {"an unchanged picture lengthens the one before", {{0, 0.1}, {0, 0.25}, {1, 0.1}}, {35, 10}, {0, 1}},
      {"a short picture between two alike ones leaves one picture",
       {{0, 0.1}, {1, 0.004}, {0, 0.1}, {2, 0.1}},
       {20, 10},
       {0, 2}},
      {"sixty pictures a second keep every other one or so",
       {{0, 1 / 60.}, {1, 1 / 60.}, {2, 1 / 60.}, {0, 1 / 60.}, {1, 1 / 60.}, {2, 1 / 60.}},
       {2, 3, 2, 3},
       {0, 2, 0, 2}},
      {"the last picture, too short, borrows from the one before", {{0, 0.1}, {1, 0.004}}, {8, 2}, {0, 1}},
      {"the last picture takes the place of a short one before it", {{0, 0.1}, {1, 0.03}, {2, 0.004}}, {10, 3}, {0, 2}},
      {"the last picture back to the one before a short one lengthens it",
       {{0, 0.1}, {1, 0.004}, {0, 0.05}},
       {15},
       {0}},
      {"a picture held past GIF's longest delay goes on in a frame that changes nothing",
       {{0, 700}, {1, 0.1}},
       {35000, 35000, 10},
       {0, 0, 1}},
      {"a picture shown for no time is one still frame", {{3, 0}}, {0}, {3}},
  };
  for (const DelayCase& c : cases) {
    // A new folder for each case, so the list of names at the end shows only what this case left.
    Folder folder;
    ASSERT_EQ(WriteGif(folder / "out.gif", c.shown), "") << c.what;
    const Decoded decoded = Decode(folder / "out.gif");
    EXPECT_EQ(decoded.delays, c.delays) << c.what;
    // Has to stop the test on a mismatch, since the loop below indexes the frames by the expected
    // count.
    ASSERT_EQ(decoded.frames.size(), c.pictures.size()) << c.what;
    for (std::size_t i = 0; i < c.pictures.size(); ++i)
      EXPECT_TRUE(decoded.frames[i] == Scaled(Picture(c.pictures[i]))) << c.what << ": frame " << i;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.gif"}) << c.what << ": no temporary file left";
  }
}

TEST(AnimatedGif, Is640x480LoopingForEverWithOnlyTheChangedAreaAfterTheFirstFrame) {
  Folder folder;
  ASSERT_EQ(WriteGif(folder / "out.gif", {{0, 0.5}, {1, 0.5}}), "");
  const Decoded decoded = Decode(folder / "out.gif");
  EXPECT_EQ(decoded.width, 640);
  EXPECT_EQ(decoded.height, 480);
  EXPECT_TRUE(decoded.loopsForever);
  ASSERT_EQ(decoded.areas.size(), 2u);
  const GifImageDesc& first = decoded.areas[0];
  // The first frame has nothing to build on and must cover the whole canvas. The extra parentheses
  // keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{first.Left, first.Top, first.Width, first.Height}), (std::array{0, 0, 640, 480}));
  // The box moved from columns 0-39 to 20-59: only those columns of its rows change (picture rows
  // 100-150, about 137-207 of 480, blended at their edges).
  const GifImageDesc& second = decoded.areas[1];
  EXPECT_EQ(second.Left, 0);
  EXPECT_EQ(second.Width, 60);
  // The box's edges at rows 100 and 151 of 350 scale to 137.1 and 207.1 of 480. The bounds leave a
  // row or two on either side for blending.
  EXPECT_GE(second.Top, 135);
  EXPECT_LE(second.Top, 138);
  EXPECT_GE(second.Top + second.Height, 206);
  EXPECT_LE(second.Top + second.Height, 209);
  EXPECT_TRUE(decoded.frames[1] == Scaled(Picture(1)));
}

TEST(AnimatedGif, APaletteChangeAloneIsANewPicture) {
  // The same attributes through another palette: the sky turns from black to blue.
  Folder folder;
  // Uses the writer directly because WriteGif gives every picture the same palette.
  auto created = AnimatedGif::Create(folder / "out.gif");
  // The text after << is evaluated only if the check fails; on success std::get<std::string> would
  // throw.
  ASSERT_TRUE(std::holds_alternative<AnimatedGif>(created)) << std::get<std::string>(created);
  AnimatedGif& gif = std::get<AnimatedGif>(created);
  std::array<int, 16> blueSky = Palette();
  // Attribute 1 is the field that fills most of Picture, so this one entry changes most of the
  // frame.
  blueSky[1] = 9;
  gif.Add(Picture(0), Palette(), 0.2);
  gif.Add(Picture(0), blueSky, 0.2);
  ASSERT_EQ(gif.Finish(), "");
  const Decoded decoded = Decode(folder / "out.gif");
  // If pictures were compared by their attributes alone, the two would merge into one frame of 40.
  EXPECT_EQ(decoded.delays, (std::vector<int>{20, 20}));
  ASSERT_EQ(decoded.frames.size(), 2u);
  EXPECT_TRUE(decoded.frames[1] == Scaled(Picture(0), blueSky));
}

// Picture(0) with its rows from `firstRow` down a new pair of colours in each column band and
// each row (every `everyBand`th band of 40 columns): the scaler's blends of rows make hundreds of
// colours.
Attributes ManyColours(int firstRow, int everyBand = 1) {
  // For example, at row 175 and column 80 the attribute is (2 + 175 * 7) % 16 = 11. The next row
  // down is 7 further on, so the two rows blend into a different mix in each band. With everyBand
  // = 2 the odd bands keep Picture(0).
  Attributes many = Picture(0);
  for (int y = firstRow; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      if (x / 40 % everyBand == 0)
        many[static_cast<std::size_t>(y) * platform::kScreenWidth + x] =
            static_cast<std::uint8_t>((x / 40 + y * 7) % 16);
  return many;
}

// Takes a copy because counting needs the pixels sorted: std::unique drops only equal neighbours.
std::size_t ColourCount(Pixels pixels) {
  std::sort(pixels.begin(), pixels.end());
  return static_cast<std::size_t>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

struct QuantisedCase {
  const char* what;
  std::vector<Attributes> pictures;  // shown half a second each
};

// Each frame is held to one of two standards: exact if its picture has at most 256 colours, the
// most a GIF colour table holds, and otherwise close where it changed and exact where it did not.
// The plain Picture(0) at the end of each case shows that no approximated colour stays behind.
TEST(AnimatedGif, MoreThan256ColoursAreQuantisedCloseToThePictureAndOnlyWhereItChanged) {
  const QuantisedCase cases[] = {
      {"the first picture", {ManyColours(0), Picture(0)}},
      {"the lower half of a later one", {Picture(0), ManyColours(175), Picture(0)}},
      {"every other band of a later one", {Picture(0), ManyColours(175, 2), Picture(0)}},
  };
  for (const QuantisedCase& c : cases) {
    Folder folder;
    auto created = AnimatedGif::Create(folder / "out.gif");
    ASSERT_TRUE(std::holds_alternative<AnimatedGif>(created));
    AnimatedGif& gif = std::get<AnimatedGif>(created);
    for (const Attributes& picture : c.pictures) gif.Add(picture, Palette(), 0.5);
    ASSERT_EQ(gif.Finish(), "");
    const Decoded decoded = Decode(folder / "out.gif");
    ASSERT_EQ(decoded.frames.size(), c.pictures.size()) << c.what;
    // The expected pixels of the previous frame; empty for the first, where every pixel then
    // counts as changed.
    Pixels before;
    for (std::size_t f = 0; f < c.pictures.size(); ++f) {
      const Pixels expected = Scaled(c.pictures[f]);
      const Pixels& shown = decoded.frames[f];
      if (ColourCount(expected) <= 256) {
        EXPECT_TRUE(shown == expected) << c.what << ": frame " << f << " of few colours is exact";
      } else {
        long long totalError = 0;
        int worst = 0;
        std::size_t unchangedKept = 0, unchanged = 0;
        Pixels changed;
        for (std::size_t i = 0; i < expected.size(); ++i) {
          // Compares the two expected pictures, not the decoded ones, so the test decides by
          // itself what changed.
          if (!before.empty() && before[i] == expected[i]) {
            ++unchanged;
            // Adds 1 when the pixel is exact. This can be asked for because the picture before a
            // many-coloured one is Picture(0), which is itself shown exactly.
            unchangedKept += shown[i] == expected[i];
            continue;
          }
          changed.push_back(expected[i]);
          // Blue, green and red in turn; alpha is left out.
          for (int shift : {0, 8, 16}) {
            // Both values become int before the subtraction, as an unsigned difference below zero
            // would wrap to a huge number.
            const int error = std::abs(static_cast<int>((shown[i] >> shift) & 0xFF) -
                                       static_cast<int>((expected[i] >> shift) & 0xFF));
            totalError += error;
            worst = std::max(worst, error);
          }
        }
        // Colours mixed up would be off by a quarter of the range or more.
        EXPECT_GT(ColourCount(changed), 256u) << c.what << ": what changed needs quantising";
        // The mean over three channels of each changed pixel. It limits the general drift, while
        // `worst` below catches a single colour that is far off.
        EXPECT_LT(static_cast<double>(totalError) / (3.0 * static_cast<double>(changed.size())), 6.0)
            << c.what << ": on average within a few steps of 255";
        EXPECT_LE(worst, 40) << c.what;
        EXPECT_EQ(unchangedKept, unchanged) << c.what << ": what did not change stays exact";
      }
      before = expected;
    }
  }
}

struct RefusedCase {
  const char* what;
  // A function rather than a string, because the folder is created only inside the loop and a case
  // may have to put something in it first.
  std::function<std::string(const Folder&)> path;
  const char* reason;
};

TEST(AnimatedGif, ARefusedFileIsToldByNameAndNothingIsLeft) {
  const RefusedCase cases[] = {
      {"a folder that does not exist", [](const Folder& f) { return f / "none/out.gif"; }, "No such file or directory"},
      {"a folder",
       [](const Folder& f) {
         // The target path itself becomes a folder, so no file can take its place.
         fs::create_directory(f / "out.gif");
         return f / "out.gif";
       },
       "it is a folder"},
  };
  for (const RefusedCase& c : cases) {
    Folder folder;
    const std::string path = c.path(folder);
    // Taken after c.path has run, so that a folder the case made itself is not counted as left
    // behind.
    const std::vector<std::string> before = folder.Names();
    const std::string error = WriteGif(path, {{0, 1}});
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(folder.Names(), before) << c.what;
  }
}

TEST(AnimatedGif, AFolderThatCannotBeWrittenInIsToldByName) {
  // Root is not bound by the mode bits, so the refusal this test waits for would not come.
  if (geteuid() == 0) GTEST_SKIP() << "root writes in any folder";
  Folder folder;
  fs::create_directory(folder / "locked");
  // Read and enter, but not write: no file can be created inside.
  chmod((folder / "locked").c_str(), 0500);
  const std::string error = WriteGif(folder / "locked/out.gif", {{0, 1}});
  EXPECT_NE(error.find(folder / "locked/out.gif"), std::string::npos) << error;
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  // Folder's destructor resets only the outer folder's mode, so this one is given back here.
  chmod((folder / "locked").c_str(), 0700);
  EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

TEST(AnimatedGif, AFailedWriteIsToldByNameAndLeavesNoTemporaryFile) {
  // Over the file-size limit, as on a full disk: the write fails in the system's words.
  Folder folder;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // A copy, so that only the soft limit changes; the hard limit stays and lets the old value be
  // set again.
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with EFBIG instead, whose text is "File too large".
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  const std::string error = WriteGif(folder / "out.gif", {{0, 0.5}, {1, 0.5}, {2, 0.5}});
  // The signal handler and the limit belong to the whole process, so both are put back before any
  // check, or later tests would inherit them.
  signal(SIGXFSZ, previous);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(error, "cannot write " + folder / "out.gif" + ": File too large");
  EXPECT_TRUE(folder.Names().empty());
}

TEST(AnimatedGif, NoPicturesOrNoFinishLeavesNoFile) {
  Folder folder;
  {
    auto created = AnimatedGif::Create(folder / "empty.gif");
    ASSERT_TRUE(std::holds_alternative<AnimatedGif>(created));
    EXPECT_EQ(std::get<AnimatedGif>(created).Finish(),
              "cannot write " + folder / "empty.gif" + ": no pictures to write");
  }
  {
    auto created = AnimatedGif::Create(folder / "dropped.gif");
    ASSERT_TRUE(std::holds_alternative<AnimatedGif>(created));
    // Finish is not called: the writer is destroyed at the end of this block and has to clear up
    // by itself.
    std::get<AnimatedGif>(created).Add(Picture(0), Palette(), 1);
  }
  // Stands after both blocks, when both writers are gone.
  EXPECT_TRUE(folder.Names().empty());
}

TEST(AnimatedGif, AWrongSizedPictureIsAFailureNotACrash) {
  Folder folder;
  auto created = AnimatedGif::Create(folder / "out.gif");
  ASSERT_TRUE(std::holds_alternative<AnimatedGif>(created));
  AnimatedGif& gif = std::get<AnimatedGif>(created);
  // 100 attributes instead of one for each pixel of the screen.
  gif.Add(Attributes(100, 1), Palette(), 1);
  // Add itself is not asked for a result; the failure is kept in error(), and Finish gives the
  // same text again.
  EXPECT_NE(gif.error().find("100 attributes"), std::string::npos) << gif.error();
  EXPECT_EQ(gif.Finish(), gif.error());
  // `created` is still alive here, so the folder must be empty by the end of Finish and not only
  // after the destructor.
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace hosts::window
