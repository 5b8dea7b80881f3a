#include "platform/ui/FileType.h"

#include <algorithm>
#include <mutex>

namespace platform {

namespace {
std::mutex registryMutex;
std::vector<std::pair<const FileType*, FileType::Registration>> registry;
}  // namespace

FileType::~FileType() { unregister(); }

const ClassInfo& FileType::Class() {
  static const ClassInfo info("FileType", &Object::Class(), {});
  return info;
}

std::string FileType::toString() {
  if (!registered_) {
    std::lock_guard lock(registryMutex);
    registry.push_back({this, {name_, macCreator_, macType_, extensions_, uti_}});
    registered_ = true;
  }
  return name_;
}

void FileType::unregister() {
  if (!registered_) return;
  std::lock_guard lock(registryMutex);
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [this](const auto& entry) { return entry.first == this; }),
                 registry.end());
  registered_ = false;
}

std::vector<FileType::Registration> FileType::registrations() {
  std::lock_guard lock(registryMutex);
  std::vector<Registration> result;
  for (const auto& entry : registry) result.push_back(entry.second);
  return result;
}

}  // namespace platform
