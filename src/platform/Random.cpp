/*
 * Makes the draws for Random, each generator seeded from a counter-based process-wide seed
 * sequence; while a test script is installed it answers every draw of every generator.
 */
#include "platform/Random.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::mutex scriptMutex;
Random::Script script;

std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}
}  // namespace

std::uint64_t Random::nextSeed() {
  // Drawn once, on the first call from any thread; each later seed is this base plus the next
  // counter value, passed through splitmix64 so consecutive seeds differ widely.
  static const std::uint64_t base = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> counter{0};
  return splitmix64(base + counter.fetch_add(1, std::memory_order_relaxed));
}

Random::Random() : engine_(nextSeed()) {}

const ClassInfo& Random::Class() {
  static const ClassInfo info("Random", &Object::Class(), {});
  return info;
}

void Random::setScript(Script s) {
  std::lock_guard lock(scriptMutex);
  script = std::move(s);
}

std::int64_t Random::InRange(std::int64_t min, std::int64_t max) {
  {
    std::lock_guard lock(scriptMutex);
    // The script runs under the lock, and its result is returned as is.
    if (script) return script(min, max);
  }
  return std::uniform_int_distribution<std::int64_t>(min, max)(engine_);
}

}  // namespace platform
