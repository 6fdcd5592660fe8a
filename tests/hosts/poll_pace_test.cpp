#include "hosts/common/poll_pace.hpp"

#include <gtest/gtest.h>

#include <string>

namespace hosts::common {
namespace {

// A run of calls as the game makes them: 'p' a poll, 'w' work (drawing, counting, showing).
// The answer marks each poll: 's' it may sleep, 'n' it must not.
std::string Sleeps(const std::string& calls) {
  PollPace pace;
  std::string answer;
  for (char call : calls) {
    if (call == 'p') {
      answer += pace.PollMaySleep() ? 's' : 'n';
    } else {
      pace.NoteWork();
    }
  }
  return answer;
}

TEST(PollPace, OnlyAPollAfterAPollSleeps) {
  struct Case {
    const char* calls;
    const char* sleeps;
  };
  const Case cases[] = {
      {"p", "n"},            // the very first poll
      {"wpwpwpwp", "nnnn"},  // the title: one poll a frame between drawing, never sleeps
      {"wppppp", "nssss"},   // a waiting loop: the first poll does not, the rest do
      {"ppwpp", "nsns"},     // work in between ends the wait's run
      {"wpwwwwpp", "nns"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sleeps(c.calls), c.sleeps) << c.calls;
}

}  // namespace
}  // namespace hosts::common
