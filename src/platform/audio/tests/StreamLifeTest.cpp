// A stream to the sound server may fail at any moment of its life, on the server's thread, while
// the opener waits or after it took the stream. Each order of events below must tell the failure
// exactly once: the opener is refused (and tries the server again), or the loss is reported.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/StreamLife.h"

using platform::audio::StreamLife;

namespace {

struct Order {
  const char* name;
  std::string events;  // p: primed, a: the server asks, e: the opener establishes, f: a failure
  bool established;    // what the opener's establish answered, where it was asked
  int lossesReported;
};

void PrintTo(const Order& order, std::ostream* out) {
  *out << order.name;
}

class StreamLifeTest : public testing::TestWithParam<Order> {};

TEST_P(StreamLifeTest, EachFailureIsToldOnce) {
  StreamLife life;
  bool established = false;
  int losses = 0;
  for (char event : GetParam().events) {
    switch (event) {
      case 'p':
        life.primed();
        break;
      case 'a':
        life.asked();
        break;
      case 'e':
        ASSERT_TRUE(life.primeDecided()) << "the opener would still be waiting";
        established = life.establish();
        break;
      case 'f':
        losses += life.fail() ? 1 : 0;
        break;
    }
  }
  EXPECT_EQ(established, GetParam().established);
  EXPECT_EQ(losses, GetParam().lossesReported);
  const int told = (GetParam().events.find('e') != std::string::npos && !established) + losses;
  EXPECT_EQ(told, GetParam().events.find('f') != std::string::npos ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, StreamLifeTest,
    testing::Values(Order{"NoFailure", "pae", true, 0}, Order{"LostOnceItPlays", "paeff", true, 1},
                    Order{"FailedWhileOpening", "fpae", false, 0},
                    Order{"FailedBeforeTheServerAsks", "pfae", false, 0},
                    // the server asked, and failed before the opener woke to take the stream
                    Order{"FailedBetweenTheRequestAndTheTaking", "pafe", false, 0},
                    // a request before the stream is primed is no sign that it plays
                    Order{"AskedBeforePrimingThenLost", "apaef", true, 1}),
    [](const testing::TestParamInfo<Order>& info) { return info.param.name; });

TEST(StreamLifeTest, TheOpenerWaitsUntilTheServerPlaysAPrimedStreamOrItFails) {
  StreamLife life;
  EXPECT_FALSE(life.primeDecided());
  life.asked();
  EXPECT_FALSE(life.primeDecided()) << "asked before priming";
  life.primed();
  EXPECT_FALSE(life.primeDecided());
  EXPECT_TRUE(life.asked());
  EXPECT_TRUE(life.primeDecided());
  EXPECT_FALSE(life.asked()) << "only the first request after priming signals the opener";
}

}  // namespace
