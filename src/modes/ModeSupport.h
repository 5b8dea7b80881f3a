#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/IntegerList.h"
#include "platform/threads/Thread.h"
#include "score/Score.h"
#include "window/Window1.h"

// What the mode handlers share: instruments, shuffled passes, draws and the end update.
namespace modes {

inline constexpr std::int64_t ChordInstrument = 1;
inline constexpr std::int64_t MelodyInstrument = 90;
inline constexpr std::int64_t DrumInstrument = 16385;
inline constexpr int BarCount = 25;
inline constexpr int PlayableBarCount = 75;

// The object a window accessor returned; a missing one raises NilObjectException.
template <class T>
T& Present(const std::shared_ptr<T>& object) {
  if (!object) throw platform::NilObjectException();
  return *object;
}

// The twelve mode radio buttons, in the order every handler goes through them.
using RadioAccessor = std::shared_ptr<platform::DesktopRadioButton> (window::Window1::*)();
const std::array<RadioAccessor, 12>& ModeButtons();
// Main thread only.
void SetModeButtonsEnabled(window::Window1& window, bool enabled);

// Sets the instruments of the players that a mode uses, chords first: the chord player
// always, the melody player from ChordsMelody on, the drum player for ChordsMelodyDrum.
void SetInstruments(window::Window1& window, score::Arrangement richest);

// A fresh bar list holding 1 to 25.
platform::IntegerList FullBarList();
// Every bar of the list once: 25 turns of shuffle, play element 0, remove it, yield.
void PlayShuffledPass(window::Window1& window, platform::IntegerList& list,
                      score::Arrangement arrangement);

// A number from 1 to `max`, drawn on a generator made for this draw alone.
std::int64_t DrawBar(window::Window1& window, std::int64_t max);

// Posts the end of a performance: one dictionary holding "stop" = True.
void PostEnd(platform::Thread& instance);
// Runs `reset` for each delivered dictionary that has "stop", yielding after every one.
void ForEachEnd(const platform::DictionaryArray& data, const std::function<void()>& reset);

}  // namespace modes
