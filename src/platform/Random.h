#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "platform/Object.h"

namespace platform {

// A random-number generator. Each new generator is seeded from a process-wide source (never
// from the clock), so generators made back to back are independent. Any thread.
class Random : public Object {
 public:
  Random();
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  // A whole number from min to max, both included.
  std::int64_t InRange(std::int64_t min, std::int64_t max);

  // Tests: every draw asks `script` instead (given min and max); an empty function restores
  // real draws.
  using Script = std::function<std::int64_t(std::int64_t min, std::int64_t max)>;
  static void setScript(Script script);

  // The next seed of the process-wide source; also used by list shuffles.
  static std::uint64_t nextSeed();

 private:
  std::mt19937_64 engine_;
};

}  // namespace platform
