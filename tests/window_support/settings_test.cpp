/*
 * These tests pin how settings.ini is read: every problem becomes a warning and never stops the
 * reading, and a setting without a good value keeps its default. ParseSettings works on text and a
 * name used in the warnings; LoadSettings reads a file and falls back to all defaults with one
 * warning when that fails. Lines before any heading are settings, while those under [keys] and
 * [gamepad] are kept as bindings with their line numbers. CappedWarnings shortens a long list for
 * showing. The last part checks the shipped example file against the defaults.
 */
#include "hosts/window/settings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "hostile_files.hpp"

namespace hosts::window {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The default values are written out here on purpose of comparison, so changing a default means
// changing this test as well.
TEST(Settings, EmptyFileGivesTheDefaults) {
  const LoadedSettings loaded = ParseSettings("", "settings.ini");
  EXPECT_THAT(loaded.warnings, IsEmpty());
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto);
  EXPECT_TRUE(loaded.settings.pauseWhenUnfocused);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatDelay, 0.5);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatRate, 10.9);
  EXPECT_FALSE(loaded.settings.reduceFlashing);
  EXPECT_EQ(loaded.settings.look, LookSetting::kSharp);
  EXPECT_FALSE(loaded.settings.recordReplays);
}

// One text holds every tolerated form: a byte order mark before the first comment, both comment
// signs, a comment after a value, indentation, a Windows line end, no blanks around the equals
// sign, and booleans as words in any case. The numbers 0.25 and 30 are the very ends of their
// ranges, which are therefore allowed.
TEST(Settings, ReadsEverySettingWithCommentsAndBlanks) {
  const LoadedSettings loaded = ParseSettings(
      "\xEF\xBB\xBF; written by hand\n"
      "# another comment\n"
      "\n"
      "renderer = software   ; the quiet one\n"
      "   pause_when_unfocused=no\r\n"
      "repeat_delay = 0.25\n"
      "repeat_rate = 30\n"
      "reduce_flashing = TRUE\n"
      "look = scanlines\n"
      "record_replays = yes\n",
      "settings.ini");
  EXPECT_THAT(loaded.warnings, IsEmpty());
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kSoftware);
  EXPECT_FALSE(loaded.settings.pauseWhenUnfocused);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatDelay, 0.25);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatRate, 30.0);
  EXPECT_TRUE(loaded.settings.reduceFlashing);
  EXPECT_EQ(loaded.settings.look, LookSetting::kScanlines);
  EXPECT_TRUE(loaded.settings.recordReplays);
}

// Each bad line: one warning naming the file and the line, and the default standing for the key.
struct BadLine {
  // The line without its line break, which the test adds.
  const char* text;
  // The warning after the file name and line number, which are the same for every case.
  const char* warning;
};

class SettingsBadLine : public ::testing::TestWithParam<BadLine> {};

// The line after the bad one matters most: repeat_rate must still be read as a top-level setting,
// so even the unclosed heading "[keys" must not open a section.
TEST_P(SettingsBadLine, WarnsOnceAndKeepsTheDefault) {
  const BadLine& bad = GetParam();
  // The bad line is the second, between two good ones that must still be read.
  const LoadedSettings loaded =
      ParseSettings(std::string("reduce_flashing = true\n") + bad.text + "\nrepeat_rate = 20\n", "/cfg/settings.ini");
  // This has to be an ASSERT, since the next line reads the first warning.
  ASSERT_EQ(loaded.warnings.size(), 1u) << bad.text;
  EXPECT_EQ(loaded.warnings[0], std::string("/cfg/settings.ini:2: ") + bad.warning);
  EXPECT_TRUE(loaded.settings.reduceFlashing);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatRate, 20.0);
  // None of the good lines sets the three values compared with these defaults, so a difference
  // could only come from the bad line.
  const Settings defaults;
  EXPECT_EQ(loaded.settings.renderer, defaults.renderer);
  EXPECT_EQ(loaded.settings.pauseWhenUnfocused, defaults.pauseWhenUnfocused);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatDelay, defaults.repeatDelay);
}

// A value that is not of the right kind is quoted in its warning, while a number out of range is
// shown bare with the range. The text nan counts as a number and fails on the range; 0.5s is no
// number despite its good start. A line without an equals sign names the default if it begins with
// a known setting, as "renderer software" does, and is otherwise just ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsBadLine,
    ::testing::Values(
        BadLine{"renderer = fast",
                "renderer = 'fast' is not auto, software or accelerated; using the default renderer = auto"},
        BadLine{"renderer =", "renderer = '' is not auto, software or accelerated; using the default renderer = auto"},
        BadLine{"pause_when_unfocused = maybe",
                "pause_when_unfocused = 'maybe' is not true or false; using the default pause_when_unfocused = true"},
        BadLine{"repeat_delay = 1.5",
                "repeat_delay = 1.5 is outside 0.25 to 1 seconds; using the default repeat_delay = 0.5"},
        BadLine{"repeat_delay = 0.2",
                "repeat_delay = 0.2 is outside 0.25 to 1 seconds; using the default repeat_delay = 0.5"},
        BadLine{"repeat_delay = nan",
                "repeat_delay = nan is outside 0.25 to 1 seconds; using the default repeat_delay = 0.5"},
        BadLine{"repeat_delay = 0.5s", "repeat_delay = '0.5s' is not a number; using the default repeat_delay = 0.5"},
        BadLine{
            "renderer software",
            "cannot read 'renderer software' (a setting is written name = value); using the default renderer = auto"},
        BadLine{"what is this", "cannot read 'what is this' (a setting is written name = value); ignored"},
        BadLine{"rendrer = software", "unknown setting 'rendrer'; ignored"},
        BadLine{"= software", "a setting without a name; ignored"},
        BadLine{"[keys", "a section heading without its ']'; ignored"},
        BadLine{"look = blurry", "look = 'blurry' is not sharp or scanlines; using the default look = sharp"},
        BadLine{"record_replays = always",
                "record_replays = 'always' is not true or false; using the default record_replays = false"}));

// 45 is over the limit of 30. The value is not pulled back to 30 but dropped for the default.
TEST(Settings, OutOfRangeRateWarnsWithItsUnit) {
  const LoadedSettings loaded = ParseSettings("repeat_rate = 45\n", "s.ini");
  EXPECT_THAT(
      loaded.warnings,
      ElementsAre(
          "s.ini:1: repeat_rate = 45 is outside 2 to 30 repeats a second; using the default repeat_rate = 10.9"));
  EXPECT_DOUBLE_EQ(loaded.settings.repeatRate, 10.9);
}

// Some INI readers join an indented line to the value above it. Here that would spoil the
// renderer's value and lose the second setting.
TEST(Settings, IndentedLineIsASettingOfItsOwnNotAContinuation) {
  const LoadedSettings loaded = ParseSettings("renderer = software\n    reduce_flashing = true\n", "s.ini");
  EXPECT_THAT(loaded.warnings, IsEmpty());
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kSoftware);
  EXPECT_TRUE(loaded.settings.reduceFlashing);
}

// The long line has 311 characters. Its tail must not be taken for further lines, which would add
// warnings and shift the line numbers after it.
TEST(Settings, OverlongLineIsOneWarningAndTheNextLineStillCounts) {
  const std::string longLine = "renderer = " + std::string(300, 'x');
  const LoadedSettings loaded = ParseSettings(longLine + "\nrenderer = accelerated\n", "s.ini");
  EXPECT_THAT(loaded.warnings, ElementsAre("s.ini:1: the line is too long or not text; ignored"));
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAccelerated);
}

// The four lines fail in four different ways: unreadable, bad value, unclosed heading, out of
// range. The order must follow the file and not the kind of problem. The fourth warning also shows
// that the broken heading opened no section.
TEST(Settings, WarningsComeInLineOrder) {
  const LoadedSettings loaded = ParseSettings("junk\nrenderer = fast\n[nowhere\nrepeat_rate = 99\n", "s.ini");
  ASSERT_EQ(loaded.warnings.size(), 4u);
  EXPECT_THAT(loaded.warnings[0], HasSubstr("s.ini:1:"));
  EXPECT_THAT(loaded.warnings[1], HasSubstr("s.ini:2:"));
  EXPECT_THAT(loaded.warnings[2], HasSubstr("s.ini:3:"));
  EXPECT_THAT(loaded.warnings[3], HasSubstr("s.ini:4:"));
}

// Names are split at commas and trimmed but keep their case, so "Left" stays as written. The comma
// at the end of the line adds no empty name.
TEST(Settings, KeysAndGamepadSectionsKeepTheirNamesAndLines) {
  const LoadedSettings loaded = ParseSettings(
      "renderer = software\n"
      "[keys]\n"
      "fire = space, return\n"
      "  left = a ,Left,\n"
      "quit =\n"
      "[gamepad]\n"
      "fire = a ; the big one\n",
      "s.ini");
  EXPECT_THAT(loaded.warnings, IsEmpty());
  ASSERT_EQ(loaded.settings.keys.size(), 3u);
  EXPECT_EQ(loaded.settings.keys[0].action, "fire");
  EXPECT_THAT(loaded.settings.keys[0].names, ElementsAre("space", "return"));
  EXPECT_EQ(loaded.settings.keys[0].line, 3);
  EXPECT_EQ(loaded.settings.keys[1].action, "left");
  EXPECT_THAT(loaded.settings.keys[1].names, ElementsAre("a", "Left"));
  EXPECT_EQ(loaded.settings.keys[1].line, 4);
  // An action with nothing after the equals sign is kept with an empty list and no warning, so it
  // can be told apart from an action that is not mentioned.
  EXPECT_THAT(loaded.settings.keys[2].names, IsEmpty());
  ASSERT_EQ(loaded.settings.gamepad.size(), 1u);
  EXPECT_THAT(loaded.settings.gamepad[0].names, ElementsAre("a"));
  EXPECT_EQ(loaded.settings.gamepad[0].line, 7);
}

TEST(Settings, TopLevelNamesInsideASectionAreNotSettings) {
  // After [keys], `renderer` is a key binding, not the renderer.
  const LoadedSettings loaded = ParseSettings("[keys]\nrenderer = software\n", "s.ini");
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto);
  ASSERT_EQ(loaded.settings.keys.size(), 1u);
  EXPECT_EQ(loaded.settings.keys[0].action, "renderer");
}

// The heading is warned about once and the two lines under it stay silent, even vsync, which is no
// known setting. The next heading ends the ignored stretch, and fire is read again with its true
// line, 5.
TEST(Settings, UnknownSectionIsOneWarningForAllItsLines) {
  const LoadedSettings loaded = ParseSettings("[video]\nrenderer = software\nvsync = on\n[keys]\nfire = f\n", "s.ini");
  EXPECT_THAT(loaded.warnings, ElementsAre("s.ini:1: unknown section [video]; its settings are ignored"));
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto);
  ASSERT_EQ(loaded.settings.keys.size(), 1u);
  EXPECT_EQ(loaded.settings.keys[0].line, 5);
}

TEST(Settings, HeadingsWithBlanksAreTheSectionsTheyName) {
  const struct {
    const char* heading;
    const char* section;  // where `fire = f` lands
  } cases[] = {{"[keys]", "keys"}, {"[ keys ]", "keys"}, {"[\tkeys]", "keys"}, {"[gamepad ]", "gamepad"}};
  for (const auto& c : cases) {
    const LoadedSettings loaded = ParseSettings(std::string(c.heading) + "\nfire = f\n", "s.ini");
    EXPECT_THAT(loaded.warnings, IsEmpty()) << c.heading;
    // The comparison goes through string_view because comparing two char pointers would compare
    // addresses, not text.
    const auto& section = std::string_view(c.section) == "keys" ? loaded.settings.keys : loaded.settings.gamepad;
    ASSERT_EQ(section.size(), 1u) << c.heading;
    EXPECT_EQ(section[0].line, 2) << c.heading;
  }
}

// Unlike a heading without its closing bracket, a nameless one does start a section, and that
// section is ignored. Otherwise the renderer line would count as top-level and change the setting.
TEST(Settings, AHeadingWithoutANameIsToldAndItsSettingsAreNotTopLevel) {
  for (const char* heading : {"[]", "[ ]"}) {
    const LoadedSettings loaded = ParseSettings(std::string(heading) + "\nrenderer = software\n", "s.ini");
    EXPECT_THAT(loaded.warnings, ElementsAre("s.ini:1: a section heading without a name; its settings are ignored"))
        << heading;
    EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto) << heading;
  }
}

TEST(Settings, ASettingGivenTwiceNamesBothLinesAndTheLastGoodOneStands) {
  const LoadedSettings loaded = ParseSettings(
      "renderer = software\nrepeat_rate = 20\nrenderer = fast\nrenderer = accelerated\nrenderer = auto\n", "s.ini");
  EXPECT_THAT(loaded.warnings, ElementsAre(HasSubstr("s.ini:3: renderer = 'fast' is not"),
                                           "s.ini:4: renderer is given again (also on line 1); this line stands",
                                           "s.ini:5: renderer is given again (also on line 4); this line stands"));
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto);
}

// ParseSettings keeps all 5000 warnings; only CappedWarnings cuts them. The closing line counts
// what was left out: 4980 of 5000, which makes the cap 20. The list told is then one longer than
// the cap.
TEST(Settings, ManyWarningsAreCutShortWithTheCountLeft) {
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "x\n";
  const LoadedSettings loaded = ParseSettings(flood, "s.ini");
  ASSERT_EQ(loaded.warnings.size(), 5000u);
  const std::vector<std::string> told = CappedWarnings(loaded.warnings, "~/.config/flightsim/settings.ini");
  ASSERT_EQ(told.size(), kWarningsTold + 1);
  EXPECT_EQ(told[0], loaded.warnings[0]);
  EXPECT_EQ(told[kWarningsTold - 1], loaded.warnings[kWarningsTold - 1]);
  EXPECT_EQ(told.back(), "and 4980 more in ~/.config/flightsim/settings.ini");
  // Up to the cap, every warning is told as it is.
  const std::vector<std::string> few(loaded.warnings.begin(), loaded.warnings.begin() + kWarningsTold);
  EXPECT_EQ(CappedWarnings(few, "s.ini"), few);
}

// Gives each test a real folder of its own, made empty of settings.ini so that every test decides
// what stands there.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("settings_test_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  // Links are removed as links and not followed, so a test may point one at a device.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// Having no settings file is a normal first start and not a problem, unlike a file that is there
// but cannot be read.
TEST_F(SettingsFile, MissingFileIsTheDefaultsWithoutAWarning) {
  const LoadedSettings loaded = LoadSettings(folder_ / "settings.ini");
  EXPECT_THAT(loaded.warnings, IsEmpty());
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto);
}

TEST_F(SettingsFile, ReadsTheFileAndNamesItInWarnings) {
  const auto file = folder_ / "settings.ini";
  std::ofstream(file) << "renderer = software\nrepeat_rate = 1\n";
  const LoadedSettings loaded = LoadSettings(file);
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kSoftware);
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_THAT(loaded.warnings[0], ::testing::StartsWith(file.string() + ":2: repeat_rate = 1 is outside"));
}

// The warning has no line number because no line was read.
TEST_F(SettingsFile, UnreadableFileIsOneWarningAndAllDefaults) {
  // A folder where the file should be cannot be read as one, even by root.
  const auto file = folder_ / "settings.ini";
  std::filesystem::create_directory(file);
  const LoadedSettings loaded = LoadSettings(file);
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_THAT(loaded.warnings[0], ::testing::StartsWith(file.string() + ": cannot be read ("));
  EXPECT_THAT(loaded.warnings[0], HasSubstr("using the defaults for every setting"));
  EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto);
}

// /dev/zero never reaches an end, so reading has to stop at a limit of its own; otherwise this
// test would not return.
TEST_F(SettingsFile, EndlessFileIsNotReadToTheEnd) {
  const auto file = folder_ / "settings.ini";
  std::filesystem::create_symlink("/dev/zero", file);
  const LoadedSettings loaded = LoadSettings(file);
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_THAT(loaded.warnings[0], HasSubstr("using the defaults for every setting"));
}

// Whatever stands where settings.ini should be: one warning naming it, every default, at once.
TEST_F(SettingsFile, HostileFilesAreOneWarningEachAndAllDefaults) {
  for (const HostileFile& c : HostileFiles("renderer = software\n", 1u << 20)) {
    // Each case gets a folder named after it, so what one leaves behind cannot affect the next.
    const auto file = folder_ / c.what / "settings.ini";
    std::filesystem::create_directories(file.parent_path());
    c.make(file);
    // The second argument is the name shown to the player, and it replaces the real path in the
    // warning.
    const LoadedSettings loaded = LoadSettings(file, "~/cfg/settings.ini");
    EXPECT_THAT(loaded.warnings, ElementsAre("~/cfg/settings.ini: cannot be read (" + c.reason +
                                             "); using the defaults for every setting"))
        << c.what;
    // The text handed to the cases asks for the software renderer, so a value still at kAuto shows
    // that nothing of it was applied.
    EXPECT_EQ(loaded.settings.renderer, RendererSetting::kAuto) << c.what;
  }
}

}  // namespace
}  // namespace hosts::window

namespace hosts::window {
namespace {

// The build has to define FLIGHTSIM_SETTINGS_EXAMPLE as the path of the example file. A file that
// cannot be opened gives an empty string, which the test below refuses before parsing.
std::string ReadExample() {
  std::ifstream in(FLIGHTSIM_SETTINGS_EXAMPLE);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example is parsed twice, as shipped and with every commented setting switched on. Both must
// pass without a warning, which keeps its spelling and values in step with the parser.
TEST(SettingsExample, ReadsCleanAsShippedAndWithEveryLineTurnedOn) {
  const std::string example = ReadExample();
  ASSERT_FALSE(example.empty());
  const LoadedSettings asShipped = ParseSettings(example, "settings.example.ini");
  EXPECT_THAT(asShipped.warnings, IsEmpty());

  // The example shows each setting at its default: with the '#' taken away, nothing changes.
  std::string turnedOn;
  int settingsShown = 0;
  std::istringstream lines(example);
  for (std::string line; std::getline(lines, line);) {
    // Only a '#' in the first column marks a setting that is switched off. Explanations in the
    // example therefore have to use ';', since a '#' line of prose would raise the count and be
    // parsed as a setting.
    if (line.starts_with('#')) {
      line.erase(0, 1);
      ++settingsShown;
    }
    // getline drops the line break, so it is put back to keep the lines apart.
    turnedOn += line + '\n';
  }
  // One for each top-level setting compared below. A new setting has to be added to the example,
  // to this count and to the comparisons.
  EXPECT_EQ(settingsShown, 7);
  const LoadedSettings loaded = ParseSettings(turnedOn, "settings.example.ini");
  EXPECT_THAT(loaded.warnings, IsEmpty());
  const Settings defaults;
  EXPECT_EQ(loaded.settings.renderer, defaults.renderer);
  EXPECT_EQ(loaded.settings.pauseWhenUnfocused, defaults.pauseWhenUnfocused);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatDelay, defaults.repeatDelay);
  EXPECT_DOUBLE_EQ(loaded.settings.repeatRate, defaults.repeatRate);
  EXPECT_EQ(loaded.settings.reduceFlashing, defaults.reduceFlashing);
  EXPECT_EQ(loaded.settings.look, defaults.look);
  EXPECT_EQ(loaded.settings.recordReplays, defaults.recordReplays);
}

}  // namespace
}  // namespace hosts::window
