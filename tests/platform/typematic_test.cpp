// The keyboard's own repeat of a held key, in modelled time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/typematic.hpp"

namespace platform {
namespace {

using Ns = Typematic::Nanoseconds;

constexpr Ns Seconds(double s) { return static_cast<Ns>(s * 1e9 + (s >= 0 ? 0.5 : -0.5)); }

std::vector<Ns> Times(const std::vector<Typematic::Repeat>& repeats) {
  std::vector<Ns> times;
  for (const auto& r : repeats) times.push_back(r.at);
  return times;
}

TEST(Typematic, HeldKeyRepeatsAfterTheDelayThenAtTheRate) {
  Typematic typematic;
  constexpr Ns kPress = Seconds(3.0);
  ASSERT_TRUE(typematic.KeyDown(1, kPress));
  EXPECT_TRUE(typematic.Due(kPress + Seconds(0.499)).empty());  // nothing before the delay
  EXPECT_EQ(typematic.NextRepeatAt(), kPress + Seconds(0.5));

  // Two seconds held: the first repeat at 0.5 s, then one every 1/10.9 s up to 2 s.
  const auto repeats = typematic.Due(kPress + Seconds(2.0));
  const double interval = 1.0 / 10.9;
  const int expected = 1 + static_cast<int>(std::floor((2.0 - 0.5) / interval));  // 17
  ASSERT_EQ(static_cast<int>(repeats.size()), expected);
  for (int i = 0; i < expected; ++i) {
    EXPECT_EQ(repeats[i].key, 1);
    EXPECT_NEAR(static_cast<double>(repeats[i].at - kPress) * 1e-9, 0.5 + i * interval, 1e-9) << i;
  }
  // Each repeat is given once, and a long hold does not drift.
  EXPECT_TRUE(typematic.Due(kPress + Seconds(2.0)).empty());
  const auto later = typematic.Due(kPress + Seconds(600.0));
  ASSERT_FALSE(later.empty());
  EXPECT_NEAR(static_cast<double>(later.back().at - kPress) * 1e-9,
              0.5 + (expected + static_cast<double>(later.size()) - 1) * interval, 1e-9);
}

TEST(Typematic, PollsInSmallStepsGiveTheSameRepeats) {
  Typematic stepped, once;
  stepped.KeyDown(7, 0);
  once.KeyDown(7, 0);
  std::vector<Ns> steppedTimes;
  for (Ns t = 0; t <= Seconds(2.0); t += Seconds(0.001)) {
    for (Ns at : Times(stepped.Due(t))) steppedTimes.push_back(at);
  }
  EXPECT_EQ(steppedTimes, Times(once.Due(Seconds(2.0))));
}

// Key events in order; what repeats in the end (0 for none) and how many repeats of it are due
// in the second after the last event.
struct Step {
  enum Kind { Down, Up, FocusLost } kind;
  Typematic::KeyId key;
  double at;
};
struct HeldCase {
  const char* what;
  std::vector<Step> steps;
  Typematic::KeyId repeating;
};

TEST(Typematic, WhichKeyRepeats) {
  const HeldCase cases[] = {
      {"one key held", {{Step::Down, 1, 0.0}}, 1},
      {"the last of two held keys repeats", {{Step::Down, 1, 0.0}, {Step::Down, 2, 0.2}}, 2},
      {"releasing the repeating key stops repeats; the other does not take over",
       {{Step::Down, 1, 0.0}, {Step::Down, 2, 0.2}, {Step::Up, 2, 0.3}},
       0},
      {"releasing the other held key changes nothing",
       {{Step::Down, 1, 0.0}, {Step::Down, 2, 0.2}, {Step::Up, 1, 0.3}},
       2},
      {"released", {{Step::Down, 1, 0.0}, {Step::Up, 1, 0.1}}, 0},
      {"focus lost", {{Step::Down, 1, 0.0}, {Step::Down, 2, 0.1}, {Step::FocusLost, 0, 0.2}}, 0},
      {"a desktop repeat of a held key is no new press",
       {{Step::Down, 1, 0.0}, {Step::Down, 2, 0.1}, {Step::Down, 1, 0.2}},
       2},
      {"a key pressed again after focus came back",
       {{Step::Down, 1, 0.0}, {Step::FocusLost, 0, 0.1}, {Step::Down, 1, 0.2}},
       1},
  };
  for (const auto& c : cases) {
    Typematic typematic;
    double last = 0;
    for (const auto& step : c.steps) {
      const Ns at = Seconds(step.at);
      // Repeats that fell due before this event happened before it.
      typematic.Due(at - 1);
      if (step.kind == Step::Down) typematic.KeyDown(step.key, at);
      if (step.kind == Step::Up) typematic.KeyUp(step.key);
      if (step.kind == Step::FocusLost) typematic.FocusLost();
      last = step.at;
    }
    const auto repeats = typematic.Due(Seconds(last + 1.0));
    if (c.repeating == 0) {
      EXPECT_TRUE(repeats.empty()) << c.what;
      EXPECT_FALSE(typematic.NextRepeatAt().has_value()) << c.what;
    } else {
      ASSERT_FALSE(repeats.empty()) << c.what;
      for (const auto& r : repeats) EXPECT_EQ(r.key, c.repeating) << c.what;
    }
  }
}

TEST(Typematic, NewPressRestartsTheDelay) {
  Typematic typematic;
  typematic.KeyDown(1, 0);
  typematic.KeyDown(2, Seconds(0.4));
  // Key 1 would have repeated at 0.5 s; key 2's first repeat is 0.5 s after its own press.
  EXPECT_TRUE(typematic.Due(Seconds(0.899)).empty());
  EXPECT_EQ(Times(typematic.Due(Seconds(0.9))), std::vector<Ns>{Seconds(0.9)});
  EXPECT_FALSE(typematic.KeyDown(2, Seconds(1.0)));  // held already
}

TEST(Typematic, SettingsAndTheirBounds) {
  struct Case {
    double delay, rate;
    bool accepted;
  } cases[] = {
      {0.25, 2.0, true},  {1.0, 30.0, true},   {0.5, 10.9, true},  {0.249, 10.9, false}, {1.001, 10.9, false},
      {0.5, 1.99, false}, {0.5, 30.01, false}, {NAN, 10.9, false}, {0.5, NAN, false},
  };
  for (const auto& c : cases) {
    const TypematicSettings settings{c.delay, c.rate};
    if (c.accepted) {
      Typematic typematic(settings);
      typematic.KeyDown(1, 0);
      const auto repeats = typematic.Due(Seconds(c.delay + 1.0));
      ASSERT_FALSE(repeats.empty());
      EXPECT_EQ(repeats.front().at, Seconds(c.delay));
      EXPECT_EQ(static_cast<double>(repeats.size()), 1 + std::floor(1.0 * c.rate + 1e-9)) << c.delay << " " << c.rate;
    } else {
      EXPECT_THROW(Typematic{settings}, std::invalid_argument) << c.delay << " " << c.rate;
    }
  }
}

}  // namespace
}  // namespace platform
