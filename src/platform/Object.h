#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Object;
class Dictionary;

// The declared types a serialized property list can carry.
enum class PropertyType { Integer, Enumeration, ByteEnumeration, Boolean, Single, String };

using PropertyValue = std::variant<std::int64_t, bool, float, std::string>;

struct PropertyInfo {
  std::string name;
  PropertyType type;
  // Applies a decoded value; empty when the value is only kept on the object.
  std::function<void(Object&, const PropertyValue&)> set;
};

// Run-time description of a class: its name, its base and the properties it declares.
class ClassInfo {
 public:
  ClassInfo(std::string name, const ClassInfo* base, std::vector<PropertyInfo> properties);

  const std::string& name() const { return name_; }
  const ClassInfo* base() const { return base_; }
  // Looks the name up here and then in each base class, ignoring letter case.
  const PropertyInfo* findProperty(std::string_view name) const;

 private:
  std::string name_;
  const ClassInfo* base_;
  std::vector<PropertyInfo> properties_;
};

// Event numbers used when attaching handlers.
namespace events {
inline constexpr int Run = 0;
inline constexpr int UserInterfaceUpdate = 1;
inline constexpr int Opening = 2;
inline constexpr int Pressed = 20;
inline constexpr int ValueChanged = 20;
}  // namespace events

using DictionaryArray = std::vector<std::shared_ptr<Dictionary>>;

// A handler bound to a target object; raised with the sender and, for updates, the dictionaries.
struct Delegate {
  std::string signature;
  std::function<void(Object& sender, const DictionaryArray* updates)> invoke;
};

// Root of the object model: class description, kept property values and attached events.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object();
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static const ClassInfo& Class();
  virtual const ClassInfo& classInfo() const { return Class(); }
  bool isA(const ClassInfo& cls) const;

  // The last value a property list gave each property, kept so it can be read back.
  void keepProperty(const std::string& name, PropertyValue value);
  std::optional<PropertyValue> keptProperty(const std::string& name) const;

  void addEventHandler(int eventNumber, Delegate delegate);
  const Delegate* eventHandler(int eventNumber) const;
  std::size_t eventHandlerCount() const { return handlers_.size(); }
  // Runs the attached handler, if any. On the main thread the handler holds the scheduler's baton.
  void raiseEvent(int eventNumber, const DictionaryArray* updates = nullptr);

 private:
  std::map<std::string, PropertyValue> kept_;
  std::map<int, Delegate> handlers_;
};

[[noreturn]] void throw_illegal_cast(const std::string& from, const std::string& to);

// Run-time cast: the same object typed as T, nullptr for a nullptr, IllegalCastException otherwise.
template <class T>
std::shared_ptr<T> Cast(const std::shared_ptr<Object>& object) {
  if (!object) return nullptr;
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (!typed) throw_illegal_cast(object->classInfo().name(), T::Class().name());
  return typed;
}

// Declares a property whose setter takes the object as Derived and the value as V.
template <class Derived, class V>
PropertyInfo Property(std::string name, PropertyType type, void (*set)(Derived&, V)) {
  return {std::move(name), type, [set](Object& object, const PropertyValue& value) {
            using Plain = std::remove_cvref_t<V>;
            set(static_cast<Derived&>(object), std::get<Plain>(value));
          }};
}
inline PropertyInfo Kept(std::string name, PropertyType type) {
  return {std::move(name), type, {}};
}

// Builds a delegate that calls Target::method(SenderType&) on target.
template <class Target, class Sender>
Delegate RuntimeCreateDelegate(Target& target, void (Target::*method)(Sender&),
                               std::string signature) {
  return {std::move(signature), [&target, method](Object& sender, const DictionaryArray*) {
            (target.*method)(dynamic_cast<Sender&>(sender));
          }};
}
template <class Target, class Sender>
Delegate RuntimeCreateDelegate(Target& target,
                               void (Target::*method)(Sender&, const DictionaryArray&),
                               std::string signature) {
  return {std::move(signature), [&target, method](Object& sender, const DictionaryArray* updates) {
            static const DictionaryArray none;
            (target.*method)(dynamic_cast<Sender&>(sender), updates ? *updates : none);
          }};
}

inline void RuntimeAddEventHandler(Object& object, int eventNumber, Delegate delegate) {
  object.addEventHandler(eventNumber, std::move(delegate));
}

}  // namespace platform
