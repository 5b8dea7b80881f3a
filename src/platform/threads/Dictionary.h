#pragma once

#include <map>
#include <string>
#include <variant>

namespace platform {

// Key/value pairs posted from a mode thread to the main thread.
class Dictionary {
 public:
  using Value = std::variant<bool, long long, double, std::string>;

  void setValue(const std::string& key, Value value) { values_[key] = std::move(value); }
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  const Value& value(const std::string& key) const { return values_.at(key); }
  std::size_t KeyCount() const { return values_.size(); }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace platform
