/*
 * Holds the helpers shared by the mode threads and their interface updates. Present turns a
 * missing window control into NilObjectException, so any helper here can throw partway through.
 * The thread side ends a performance with PostEnd, and the update side recognises that end with
 * ForEachEnd.
 */
#include "modes/ModeSupport.h"

#include "modes/Dispatch.h"
#include "platform/Random.h"
#include "platform/threads/Dictionary.h"

namespace modes {

using window::Window1;

const std::array<RadioAccessor, 12>& ModeButtons() {
  static const std::array<RadioAccessor, 12> buttons = {
      &Window1::OriginalChords, &Window1::OriginalMelody,     &Window1::OriginalDrums,
      &Window1::OneShotChords,  &Window1::OneShotMelody,      &Window1::OneShotDrums,
      &Window1::RandomChords,   &Window1::RandomChordsMelody, &Window1::RandomDrums,
      &Window1::Random,         &Window1::buildAndLoop,       &Window1::buildAndLoopRandom};
  return buttons;
}

void SetModeButtonsEnabled(Window1& window, bool enabled) {
  // A null button throws, leaving the buttons before it already changed.
  for (RadioAccessor button : ModeButtons()) Present((window.*button)()).setEnabled(enabled);
}

void SetInstruments(Window1& window, score::Arrangement richest) {
  Present(window.NotePlayer2()).setInstrument(ChordInstrument);
  // Each early return leaves the richer players' instruments as they were.
  if (richest == score::Arrangement::Chords) return;
  Present(window.NotePlayer1()).setInstrument(MelodyInstrument);
  if (richest == score::Arrangement::ChordsMelody) return;
  Present(window.NotePlayer3()).setInstrument(DrumInstrument);
}

platform::IntegerList FullBarList() {
  platform::IntegerList list(BarCount);
  // Index 0 holds 1 and index 24 holds 25.
  for (int i = 0; i < BarCount; ++i) list(static_cast<std::size_t>(i)) = i + 1;
  return list;
}

void PlayShuffledPass(Window1& window, platform::IntegerList& list,
                      score::Arrangement arrangement) {
  for (int turn = 1; turn <= BarCount; ++turn) {
    // Shuffling every turn and taking element 0 draws without repeats. After 25 turns the list is
    // empty, so it must be refilled before another pass.
    list.Shuffle();
    const std::int64_t bar = list(0);
    // WithDefault25 turns any value outside 1 to 24 into bar 25.
    Play(window, WithDefault25(bar, arrangement));
    list.RemoveAt(0);
    platform::BackgroundTaskYield();
  }
}

std::int64_t DrawBar(Window1& window, std::int64_t max) {
  // A new generator for each draw, made through the window.
  const std::shared_ptr<platform::Random> generator = window.New<platform::Random>();
  return Present(generator).InRange(1, max);
}

void PostEnd(platform::Thread& instance) {
  auto update = std::make_shared<platform::Dictionary>();
  update->setValue("stop", true);
  instance.AddUserInterfaceUpdate(update);
}

void ForEachEnd(const platform::DictionaryArray& data, const std::function<void()>& reset) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (Present(data[i]).HasKey("stop")) reset();
    platform::BackgroundTaskYield();
  }
}

}  // namespace modes
