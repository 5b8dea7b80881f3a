/*
 * Holds run-time class records, kept property values and per-event handler dispatch for Object.
 * ClassInfo links to its base by pointer, and both findProperty and isA walk that chain from the
 * most derived class upward. raiseEvent finds the handler stored by addEventHandler and runs it
 * inside a MainHandlerScope.
 */
#include "platform/Object.h"

#include <algorithm>
#include <cctype>

#include "platform/Exceptions.h"
#include "platform/threads/Scheduler.h"

namespace platform {

namespace {
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

ClassInfo::ClassInfo(std::string name, const ClassInfo* base, std::vector<PropertyInfo> properties)
    : name_(std::move(name)), base_(base), properties_(std::move(properties)) {}

// The first match wins, so a derived class's property hides a base property of the same name in
// any case, and "name" finds "Name".
const PropertyInfo* ClassInfo::findProperty(std::string_view name) const {
  for (const ClassInfo* cls = this; cls; cls = cls->base_) {
    for (const auto& property : cls->properties_) {
      if (equalsIgnoringCase(property.name, name)) return &property;
    }
  }
  return nullptr;
}

Object::~Object() = default;

const ClassInfo& Object::Class() {
  static const ClassInfo info("Object", nullptr, {});
  return info;
}

// Compares ClassInfo addresses, so a class matches only through the single static record its
// Class() returns.
bool Object::isA(const ClassInfo& cls) const {
  for (const ClassInfo* c = &classInfo(); c; c = c->base()) {
    if (c == &cls) return true;
  }
  return false;
}

void Object::keepProperty(const std::string& name, PropertyValue value) {
  // Overwrites any earlier value for the name; names here are compared exactly, unlike in
  // findProperty.
  kept_[name] = std::move(value);
}

std::optional<PropertyValue> Object::keptProperty(const std::string& name) const {
  auto it = kept_.find(name);
  if (it == kept_.end()) return std::nullopt;
  return it->second;
}

void Object::addEventHandler(int eventNumber, Delegate delegate) {
  // A second handler for the same event number replaces the first; Pressed and ValueChanged are
  // both 20, so either replaces the other.
  handlers_[eventNumber] = std::move(delegate);
}

const Delegate* Object::eventHandler(int eventNumber) const {
  auto it = handlers_.find(eventNumber);
  return it == handlers_.end() ? nullptr : &it->second;
}

void Object::raiseEvent(int eventNumber, const DictionaryArray* updates) {
  const Delegate* handler = eventHandler(eventNumber);
  // An absent handler, or one whose invoke function is empty, is skipped without error.
  if (!handler || !handler->invoke) return;
  MainHandlerScope scope;
  handler->invoke(*this, updates);
}

void throw_illegal_cast(const std::string& from, const std::string& to) {
  throw IllegalCastException("IllegalCastException: " + from + " is not a " + to);
}

}  // namespace platform
