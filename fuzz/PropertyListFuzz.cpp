// Feeds arbitrary bytes to the property-list decoder: a malformed list must end in a clean
// PropertyListException, never a read past the end or undefined behaviour.
#include <cstddef>
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/PropertyList.h"

namespace {

class Target : public platform::Object {
 public:
  static const platform::ClassInfo& Class() {
    using platform::Kept;
    using PT = platform::PropertyType;
    static const platform::ClassInfo info(
        "Target", &platform::Object::Class(),
        {Kept("Left", PT::Integer), Kept("Type", PT::Enumeration),
         Kept("FontUnit", PT::ByteEnumeration), Kept("Enabled", PT::Boolean),
         Kept("FontSize", PT::Single), Kept("Caption", PT::String), Kept("Name", PT::String)});
    return info;
  }
  const platform::ClassInfo& classInfo() const override { return Class(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Target target;
  try {
    platform::SetProperties(target, {data, size});
  } catch (const platform::PropertyListException&) {
  }
  return 0;
}
