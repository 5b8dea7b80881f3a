#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "score/Score.h"
#include "window/Window1.h"

// How a handler plays a bar whose number it works out at run time.
namespace modes {

using BarChoice = std::optional<score::PlayableBar>;

// 1-24 choose their bar; every other number chooses bar 25.
BarChoice WithDefault25(std::int64_t v, score::Arrangement arrangement);
// 1-25 choose their bar; any other number chooses nothing.
BarChoice WithoutDefault(std::int64_t v, score::Arrangement arrangement);
// 1-75 choose a bar and an arrangement together; any other number chooses nothing.
BarChoice OverAll75(std::int64_t v);

// Plays the chosen bar on the window, or nothing.
void Play(window::Window1& window, const BarChoice& choice);
void Play(window::Window1& window, int bar, score::Arrangement arrangement);

// Tests: called on the playing thread with each bar method just before the dispatch calls it.
void SetBarObserver(std::function<void(window::Window1::BarMethod)> observer);

}  // namespace modes
