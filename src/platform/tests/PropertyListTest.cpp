/*
 * Checks that a class's properties are decoded from a byte list of records and encoded back into
 * one. Each record is a name, one space and a value whose size the property's type sets, so no
 * record holds its own length. Base and Derived give the decoder a two-level class chain to
 * search. Derived also has a property with a setter. The tests cover every property type, an empty
 * string, an empty list and malformed lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Exceptions.h"
#include "platform/PropertyList.h"

namespace {

using namespace platform;

// A base with an Integer and a String, and a derived class with the rest of the types.
class Base : public Object {
 public:
  static const ClassInfo& Class() {
    static const ClassInfo info(
        "Base", &Object::Class(),
        {Kept("Left", PropertyType::Integer), Kept("Name", PropertyType::String)});
    return info;
  }
  const ClassInfo& classInfo() const override { return Class(); }
};

// Kept properties are read back through keptProperty. MultiLine is declared with a setter instead,
// so its value is seen only in the multiLine field.
class Derived : public Base {
 public:
  static const ClassInfo& Class() {
    static const ClassInfo info(
        "Derived", &Base::Class(),
        {Property<Derived, bool>("MultiLine", PropertyType::Boolean,
                                 [](Derived& d, bool v) { d.multiLine = v; }),
         Kept("FontSize", PropertyType::Single), Kept("FontUnit", PropertyType::ByteEnumeration),
         Kept("Type", PropertyType::Enumeration)});
    return info;
  }
  const ClassInfo& classInfo() const override { return Class(); }
  bool multiLine = false;
};

using Bytes = std::vector<std::uint8_t>;

// One record as the decoder reads it: the name's bytes, a single 0x20 separator, then the value
// bytes unchanged.
Bytes record(const std::string& name, Bytes value) {
  Bytes out(name.begin(), name.end());
  out.push_back(0x20);
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Fixed at compile time, so encode can produce a constexpr array whose size a static_assert
// checks.
inline constexpr std::array<PropertyRecord, 4> kThreadRecords = {
    plist::Enum("Type", 0), plist::Str("DebugIdentifier", ""), plist::Int("Priority", 5),
    plist::Int("StackSize", 0)};
inline constexpr auto kThreadList = plist::encode<kThreadRecords>();

TEST(PropertyListTest, EncoderWritesTheWorkedExampleByteForByte) {
  // Each record is name length + 1 + value size: Type 4+1+8 = 13, DebugIdentifier 15+1+4 = 20 (an
  // empty string is just its four-byte length), Priority 8+1+8 = 17, StackSize 9+1+8 = 18, for 68
  // in all.
  static_assert(kThreadList.size() == 68);
  const Bytes expected =
      concat({record("Type", Bytes(8, 0)), record("DebugIdentifier", Bytes(4, 0)),
              record("Priority", {5, 0, 0, 0, 0, 0, 0, 0}), record("StackSize", Bytes(8, 0))});
  EXPECT_EQ(Bytes(kThreadList.begin(), kThreadList.end()), expected);
}

// Left and Name are found through Base, one step up the chain. "Multiline" reaches the property
// declared as "MultiLine", so names match without regard to case.
TEST(PropertyListTest, DecodesEveryTypeThroughTheClassChainIgnoringCase) {
  const Bytes list = concat({
      record("Left", {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}),  // base-class Integer
      record("Name", {0x0B, 0, 0, 0, 'T', 'e', 's', 's', 'a', 'r', 'a', 'n', ' ', '1', '8'}),
      record("Multiline", {1}),  // declared MultiLine
      record("FontSize", {0x00, 0x00, 0x40, 0x41}),
      record("FontUnit", {3}),
      record("Type", {9, 0, 0, 0, 0, 0, 0, 0}),
  });
  Derived d;
  SetProperties(d, list);
  EXPECT_EQ(std::get<std::int64_t>(*d.keptProperty("Left")), -2147483648LL);
  EXPECT_EQ(std::get<std::string>(*d.keptProperty("Name")), "Tessaran 18");
  EXPECT_TRUE(d.multiLine);
  EXPECT_EQ(std::get<float>(*d.keptProperty("FontSize")), 12.0f);
  EXPECT_EQ(std::get<std::int64_t>(*d.keptProperty("FontUnit")), 3);
  EXPECT_EQ(std::get<std::int64_t>(*d.keptProperty("Type")), 9);
}

// The empty string has a zero length and no text, so the name "Left" must start right after the
// four length bytes.
TEST(PropertyListTest, EmptyStringIsFourZeroBytesAndTheNextNameFollowsAtOnce) {
  const Bytes list =
      concat({record("Name", Bytes(4, 0)), record("Left", {7, 0, 0, 0, 0, 0, 0, 0})});
  Base b;
  SetProperties(b, list);
  EXPECT_EQ(std::get<std::string>(*b.keptProperty("Name")), "");
  EXPECT_EQ(std::get<std::int64_t>(*b.keptProperty("Left")), 7);
}

// Every case puts a good Left record first. Left still reading 1 after the throw shows that
// records before the bad one were already applied.
TEST(PropertyListTest, MalformedListsRaiseAndKeepEarlierRecords) {
  const Bytes good = record("Left", {1, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* what;
    Bytes list;
  };
  const std::vector<Case> cases = {
      {"unknown property", concat({good, record("Nope", {0})})},
      {"value past the end", concat({good, record("Left", {1, 2, 3})})},
      {"string length past the end", concat({good, record("Name", {0xFF, 0xFF, 0xFF, 0x7F, 'a'})})},
      {"name without a space", concat({good, Bytes{'L', 'e', 'f', 't'}})},
      {"empty name", concat({good, Bytes{0x20, 0}})},
      {"Boolean out of range", concat({good, record("Multiline", {2})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Derived d;
    EXPECT_THROW(SetProperties(d, c.list), PropertyListException);
    EXPECT_EQ(std::get<std::int64_t>(*d.keptProperty("Left")), 1);
  }
}

// Nothing was decoded, so Left was never kept and keptProperty has no value.
TEST(PropertyListTest, AnEmptyListChangesNothing) {
  Base b;
  SetProperties(b, {});
  EXPECT_FALSE(b.keptProperty("Left").has_value());
}

}  // namespace
