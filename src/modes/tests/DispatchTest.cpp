/*
 * Checks the three ways a drawn number becomes a bar choice against a table of numbers and
 * expected bars. It also checks that OverAll75's 75 numbers reach 75 distinct bar methods whose
 * names agree with their bar and arrangement. Choose fixes one arrangement per shape, so the table
 * also shows that a shape keeps the arrangement it is given.
 */
#include <gtest/gtest.h>

#include "ModesFixture.h"
#include "modes/Dispatch.h"

namespace {

using modes::BarChoice;
using score::Arrangement;
using score::PlayableBar;

enum class Shape { Default25, NoDefault, All75 };

struct DispatchCase {
  Shape shape;
  std::int64_t v;
  std::optional<std::pair<int, Arrangement>> bar;
};

BarChoice Choose(Shape shape, std::int64_t v) {
  switch (shape) {
    case Shape::Default25:
      return modes::WithDefault25(v, Arrangement::ChordsMelody);
    case Shape::NoDefault:
      return modes::WithoutDefault(v, Arrangement::ChordsMelodyDrum);
    case Shape::All75:
      return modes::OverAll75(v);
  }
  // Reached only with a value outside the enum, and keeps every path returning.
  return std::nullopt;
}

TEST(Dispatch, EachShapeChoosesItsBarOrItsDefault) {
  constexpr auto C = Arrangement::Chords;
  constexpr auto M = Arrangement::ChordsMelody;
  constexpr auto D = Arrangement::ChordsMelodyDrum;
  // All75 walks three arrangements per bar, chords then melody then drums, so v = 3*(bar-1)+k+1.
  // For example, 37 gives bar 13 with chords and 26 gives bar 9 with melody.
  const DispatchCase cases[] = {
      {Shape::Default25, 1, {{1, M}}},
      {Shape::Default25, 24, {{24, M}}},
      {Shape::Default25, 25, {{25, M}}},
      {Shape::Default25, 0, {{25, M}}},
      {Shape::Default25, -1, {{25, M}}},
      {Shape::Default25, 26, {{25, M}}},
      {Shape::NoDefault, 1, {{1, D}}},
      {Shape::NoDefault, 25, {{25, D}}},
      {Shape::NoDefault, 0, {}},
      {Shape::NoDefault, 26, {}},
      {Shape::All75, 1, {{1, C}}},
      {Shape::All75, 2, {{1, M}}},
      {Shape::All75, 3, {{1, D}}},
      {Shape::All75, 4, {{2, C}}},
      {Shape::All75, 26, {{9, M}}},
      {Shape::All75, 27, {{9, D}}},
      {Shape::All75, 37, {{13, C}}},
      {Shape::All75, 73, {{25, C}}},
      {Shape::All75, 74, {{25, M}}},
      {Shape::All75, 75, {{25, D}}},
      {Shape::All75, 0, {}},
      {Shape::All75, 76, {}},
  };
  for (const DispatchCase& c : cases) {
    const BarChoice choice = Choose(c.shape, c.v);
    SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.shape) << ", v " << c.v);
    // ASSERT, so an unexpectedly empty choice stops the test before the dereference below.
    ASSERT_EQ(choice.has_value(), c.bar.has_value());
    if (!choice) continue;
    EXPECT_EQ(choice->bar, c.bar->first);
    EXPECT_EQ(choice->arrangement, c.bar->second);
  }
}

TEST(Dispatch, TheSeventyFiveNumbersReachSeventyFiveDifferentBarMethods) {
  std::vector<window::Window1::BarMethod> methods;
  for (int v = 1; v <= 75; ++v) {
    const BarChoice choice = modes::OverAll75(v);
    ASSERT_TRUE(choice);
    const window::Window1::BarMethod method =
        window::Window1::barMethod(choice->bar, choice->arrangement);
    // Compares each method against every earlier one, so all 75 must differ.
    for (const auto& earlier : methods) EXPECT_NE(method, earlier) << "v " << v;
    EXPECT_EQ(modes::testing::BarMethodName(method),
              modes::testing::BarMethodName(choice->bar, choice->arrangement));
    methods.push_back(method);
  }
}

}  // namespace
