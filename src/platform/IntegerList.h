#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// A list of integers read and written by index, with RemoveAt and Shuffle. Any thread.
class IntegerList {
 public:
  IntegerList() = default;
  explicit IntegerList(std::size_t count) : values_(count, 0) {}

  std::int64_t& operator()(std::size_t index) { return values_.at(index); }
  std::int64_t operator()(std::size_t index) const { return values_.at(index); }
  std::int64_t Count() const { return static_cast<std::int64_t>(values_.size()); }
  std::int64_t LastIndex() const { return Count() - 1; }
  void Add(std::int64_t value) { values_.push_back(value); }
  void RemoveAt(std::size_t index);
  void ResizeTo(std::int64_t lastIndex) { values_.resize(static_cast<std::size_t>(lastIndex + 1)); }
  // Puts the values in a random order (uniform over all orders).
  void Shuffle();
  const std::vector<std::int64_t>& values() const { return values_; }

  // Tests: replaces shuffling with `script`; an empty function restores real shuffles.
  using Script = std::function<void(std::vector<std::int64_t>&)>;
  static void setShuffleScript(Script script);

 private:
  std::vector<std::int64_t> values_;
};

}  // namespace platform
