/*
 * Provides index-checked removal and shuffling for IntegerList. A test script installed under one
 * process-wide mutex replaces shuffling for every list; otherwise each shuffle seeds a fresh
 * engine from Random::nextSeed.
 */
#include "platform/IntegerList.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <stdexcept>

#include "platform/Random.h"

namespace platform {

namespace {
std::mutex scriptMutex;
IntegerList::Script shuffleScript;
}  // namespace

void IntegerList::RemoveAt(std::size_t index) {
  if (index >= values_.size()) throw std::out_of_range("IntegerList::RemoveAt: index out of range");
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
}

void IntegerList::Shuffle() {
  {
    // The script runs while the mutex is held, so shuffles on other threads wait until it returns.
    std::lock_guard lock(scriptMutex);
    if (shuffleScript) {
      shuffleScript(values_);
      return;
    }
  }
  std::mt19937_64 engine(Random::nextSeed());
  std::shuffle(values_.begin(), values_.end(), engine);
}

void IntegerList::setShuffleScript(Script script) {
  std::lock_guard lock(scriptMutex);
  shuffleScript = std::move(script);
}

}  // namespace platform
