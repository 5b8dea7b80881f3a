/*
 * Decodes a serialized property list record by record and applies it to an object. Reader walks
 * the byte span with one cursor: name reads up to the separating space, value reads the type that
 * the object's class record declares for that name, and fail raises PropertyListException with an
 * offset. SetProperties applies and keeps each value as soon as it is read, so a fault in a later
 * record leaves the earlier ones in effect.
 */
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/PropertyList.h"

namespace platform {

namespace {
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool atEnd() const { return at_ == bytes_.size(); }
  std::size_t offset() const { return at_; }

  // The name is every byte before the first 0x20; the cursor then steps past that byte, to where
  // the value starts.
  std::string name() {
    const std::size_t start = at_;
    while (at_ < bytes_.size() && bytes_[at_] != 0x20) ++at_;
    if (at_ == bytes_.size()) fail(start, "a name with no space after it");
    if (at_ == start) fail(start, "an empty property name");
    std::string result(reinterpret_cast<const char*>(bytes_.data() + start), at_ - start);
    ++at_;
    return result;
  }

  // Assembles width bytes least significant first; for width 4, the bytes 01 00 00 00 give 1.
  std::uint64_t little(std::size_t width) {
    need(width);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += width;
    return v;
  }

  PropertyValue value(PropertyType type) {
    switch (type) {
      case PropertyType::Integer:
      case PropertyType::Enumeration:
        return static_cast<std::int64_t>(little(8));
      case PropertyType::ByteEnumeration:
        return static_cast<std::int64_t>(little(1));
      case PropertyType::Boolean: {
        const auto b = little(1);
        // The offset points back at the offending byte, which little has already consumed.
        if (b > 1) fail(at_ - 1, "a Boolean that is neither 0 nor 1");
        return b == 1;
      }
      case PropertyType::Single: {
        const auto bits = static_cast<std::uint32_t>(little(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
      }
      case PropertyType::String: {
        const auto length = little(4);
        // The length is read into 64 bits from a 4-byte field, and need checks it against the
        // remaining bytes before any are copied.
        need(length);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return s;
      }
    }
    fail(at_, "an unknown property type");
  }

  [[noreturn]] void fail(std::size_t where, const std::string& what) const {
    throw PropertyListException("PropertyListException: " + what + " at offset " +
                                std::to_string(where));
  }

 private:
  void need(std::uint64_t width) const {
    // Compares against the bytes still remaining, so a huge width cannot wrap the sum of cursor
    // and width.
    if (width > bytes_.size() - at_) fail(at_, "a value that runs past the end of the list");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};
}  // namespace

void SetProperties(Object& object, std::span<const std::uint8_t> list) {
  Reader reader(list);
  while (!reader.atEnd()) {
    const std::size_t start = reader.offset();
    const std::string name = reader.name();
    const PropertyInfo* property = object.classInfo().findProperty(name);
    if (!property) {
      // Reports the offset where the record began, not where its name ended.
      reader.fail(start, "property \"" + name + "\" unknown to class " + object.classInfo().name());
    }
    PropertyValue value = reader.value(property->type);
    if (property->set) property->set(object, value);
    // Kept under the class's own spelling of the name, not the list's, and kept even when the
    // property has no setter.
    object.keepProperty(property->name, std::move(value));
  }
}

}  // namespace platform
