/*
 * Checks that each byte list in window::lists has its expected size and that the play list begins
 * with a fixed head of bytes. Each Row pairs a name with a span over one std::array, so one loop
 * can check arrays of different sizes, and SCOPED_TRACE names the list in any failure.
 */
#include <gtest/gtest.h>

#include <span>

#include "window/PropertyLists.h"

namespace {

namespace lists = window::lists;

// One expectation: the list's name for failure messages, a view of its bytes, and the size it must
// have.
struct Row {
  const char* name;
  std::span<const std::uint8_t> bytes;
  std::size_t length;
};

// Views a fixed-size array as a span without copying, so the array must outlive the Row that holds
// the span.
template <std::size_t N>
std::span<const std::uint8_t> bytes(const std::array<std::uint8_t, N>& list) {
  return {list.data(), list.size()};
}

TEST(PropertyListsTest, EveryListHasTheLengthOfItsRow) {
  const Row rows[] = {
      {"play", bytes(lists::play), 377},
      {"instrument", bytes(lists::instrument), 380},
      {"StaticText1", bytes(lists::StaticText1), 381},
      {"StaticText2", bytes(lists::StaticText2), 381},
      {"NotePlayer2", bytes(lists::NotePlayer2), 121},
      {"stop", bytes(lists::stop), 376},
      {"ChasingArrows1", bytes(lists::ChasingArrows1), 355},
      {"NotePlayer1", bytes(lists::NotePlayer1), 121},
      {"NotePlayer3", bytes(lists::NotePlayer3), 121},
      {"OriginalChords", bytes(lists::OriginalChords), 364},
      {"OriginalMelody", bytes(lists::OriginalMelody), 364},
      {"OriginalDrums", bytes(lists::OriginalDrums), 362},
      {"OneShotChords", bytes(lists::OneShotChords), 363},
      {"OneShotMelody", bytes(lists::OneShotMelody), 363},
      {"OneShotDrums", bytes(lists::OneShotDrums), 361},
      {"RandomChords", bytes(lists::RandomChords), 360},
      {"RandomChordsMelody", bytes(lists::RandomChordsMelody), 366},
      {"RandomDrums", bytes(lists::RandomDrums), 358},
      {"Random", bytes(lists::Random), 347},
      {"buildAndLoop", bytes(lists::buildAndLoop), 361},
      {"buildAndLoopRandom", bytes(lists::buildAndLoopRandom), 374},
      {"text_play_select", bytes(lists::text_play_select), 272},
      {"thread", bytes(lists::Thread), 68},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.bytes.size(), row.length);
  }
  // records::Window1 is not one of the byte lists, so its size is checked directly rather than
  // through a Row.
  EXPECT_EQ(lists::records::Window1.size(), 17u);
}

TEST(PropertyListsTest, TheStartButtonsListBeginsWithItsNameAndCarriesTheArrayMarker) {
  const std::uint8_t head[] = {'N', 'a',  'm',  'e',  ' ',  4,    0,    0,    0,
                               'p', 'l',  'a',  'y',  'I',  'n',  'd',  'e',  'x',
                               ' ', 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
  // ASSERT stops the test here, so std::equal never reads past the end of a play list shorter than
  // the head.
  ASSERT_GE(lists::play.size(), sizeof head);
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), lists::play.begin()));
}

}  // namespace
