/*
 * Keeps a process-wide list of file types that have been turned into strings, with a snapshot of
 * each one's fields taken at that moment. toString adds a type once, destruction or unregister
 * removes it, and registrations copies the current list. A mutex guards the list.
 */
#include "platform/ui/FileType.h"

#include <algorithm>
#include <mutex>

namespace platform {

namespace {
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<const FileType*, FileType::Registration>> entries;
};
// Never destroyed: file types held by other globals unregister during exit.
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}
}  // namespace

FileType::~FileType() {
  unregister();
}

const ClassInfo& FileType::Class() {
  static const ClassInfo info("FileType", &Object::Class(), {});
  return info;
}

std::string FileType::toString() {
  // Fields are copied at first registration; later changes to the type are not seen.
  if (!registered_) {
    std::lock_guard lock(registry().mutex);
    registry().entries.push_back({this, {name_, macCreator_, macType_, extensions_, uti_}});
    registered_ = true;
  }
  return name_;
}

void FileType::unregister() {
  if (!registered_) return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Removes every entry for this object's address.
  r.entries.erase(std::remove_if(r.entries.begin(), r.entries.end(),
                                 [this](const auto& entry) { return entry.first == this; }),
                  r.entries.end());
  registered_ = false;
}

std::vector<FileType::Registration> FileType::registrations() {
  std::lock_guard lock(registry().mutex);
  std::vector<Registration> result;
  for (const auto& entry : registry().entries) result.push_back(entry.second);
  return result;
}

}  // namespace platform
