#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Object.h"

namespace platform {

// One record of a serialized property list, as written in source: a name and a typed value.
struct PropertyRecord {
  std::string_view name;
  PropertyType type;
  std::int64_t integer = 0;
  float single = 0;
  std::string_view text;

  constexpr std::size_t valueSize() const {
    switch (type) {
      case PropertyType::Integer:
      case PropertyType::Enumeration:
        return 8;
      case PropertyType::ByteEnumeration:
      case PropertyType::Boolean:
        return 1;
      case PropertyType::Single:
        return 4;
      case PropertyType::String:
        return 4 + text.size();
    }
    return 0;
  }
  constexpr std::size_t size() const { return name.size() + 1 + valueSize(); }
};

namespace plist {
constexpr PropertyRecord Int(std::string_view n, std::int64_t v) {
  return {n, PropertyType::Integer, v, 0, {}};
}
constexpr PropertyRecord Enum(std::string_view n, std::int64_t v) {
  return {n, PropertyType::Enumeration, v, 0, {}};
}
constexpr PropertyRecord ByteEnum(std::string_view n, std::int64_t v) {
  return {n, PropertyType::ByteEnumeration, v, 0, {}};
}
constexpr PropertyRecord Bool(std::string_view n, bool v) {
  return {n, PropertyType::Boolean, v, 0, {}};
}
constexpr PropertyRecord Single(std::string_view n, float v) {
  return {n, PropertyType::Single, 0, v, {}};
}
constexpr PropertyRecord Str(std::string_view n, std::string_view v) {
  return {n, PropertyType::String, 0, 0, v};
}

template <std::size_t N>
constexpr std::size_t encodedSize(const std::array<PropertyRecord, N>& records) {
  std::size_t total = 0;
  for (const auto& r : records) total += r.size();
  return total;
}

// Little-endian writer used at compile time.
template <std::size_t Size>
struct Writer {
  std::array<std::uint8_t, Size> bytes{};
  std::size_t at = 0;
  constexpr void put(std::uint8_t b) { bytes[at++] = b; }
  constexpr void putLE(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) put(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  constexpr void putText(std::string_view s) {
    for (char c : s) put(static_cast<std::uint8_t>(c));
  }
};

// The byte string of a list: name, a space, the value in its declared type's encoding.
template <const auto& Records>
constexpr auto encode() {
  Writer<encodedSize(Records)> w;
  for (const PropertyRecord& r : Records) {
    w.putText(r.name);
    w.put(0x20);
    switch (r.type) {
      case PropertyType::Integer:
      case PropertyType::Enumeration:
        w.putLE(static_cast<std::uint64_t>(r.integer), 8);
        break;
      case PropertyType::ByteEnumeration:
      case PropertyType::Boolean:
        w.put(static_cast<std::uint8_t>(r.integer));
        break;
      case PropertyType::Single:
        w.putLE(std::bit_cast<std::uint32_t>(r.single), 4);
        break;
      case PropertyType::String:
        w.putLE(r.text.size(), 4);
        w.putText(r.text);
        break;
    }
  }
  return w.bytes;
}
}  // namespace plist

// Applies a serialized list to `object`: each record's value is decoded by the declared type of
// the property it names (looked up through the object's classes, ignoring case) and assigned.
// A malformed list raises PropertyListException; the records before the fault stay applied.
void SetProperties(Object& object, std::span<const std::uint8_t> list);

}  // namespace platform
