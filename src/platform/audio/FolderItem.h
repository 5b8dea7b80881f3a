#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/Object.h"

namespace platform {

class Sound;

// A file or folder named by its path; it need not exist. Any thread.
class FolderItem final : public Object {
 public:
  explicit FolderItem(std::filesystem::path path) : path_(std::move(path)) {}

  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  const std::filesystem::path& path() const { return path_; }
  // The item called `name` in this folder; nullptr for a name that is not a plain file name
  // (empty, ".", "..", or holding a "/"), so nothing can be reached outside the folder.
  std::shared_ptr<FolderItem> Child(std::string_view name) const;
  // Follows symbolic links.
  bool Exists() const;
  // Decodes the file; nullptr, and one line on stderr, when it cannot be played.
  std::shared_ptr<Sound> OpenAsSound() const;

 private:
  std::filesystem::path path_;
};

// The resources folder, <folder of the executable>/../share/tessaran-18/, or nullptr, and one
// line on stderr, when it is missing. Any thread.
std::shared_ptr<FolderItem> GetApplicationBundleResources();
// The same lookup for the executable at `executable`.
std::shared_ptr<FolderItem> ResourcesFolderFor(const std::filesystem::path& executable);

}  // namespace platform
