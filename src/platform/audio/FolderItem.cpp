/*
 * Builds FolderItem objects from paths and looks on the disk for them. Child joins a checked plain
 * name onto this item's path, Exists and OpenAsSound work on the path as it stands, and the
 * resources lookup climbs two levels from the executable's path, then goes down into
 * share/tessaran-18.
 */
#include "platform/audio/FolderItem.h"

#include <iostream>
#include <system_error>

#include "platform/audio/Sound.h"

namespace platform {

const ClassInfo& FolderItem::Class() {
  static const ClassInfo info("FolderItem", &Object::Class(), {});
  return info;
}

std::shared_ptr<FolderItem> FolderItem::Child(std::string_view name) const {
  // The two-character view holds '/' and '\0', so a name with an embedded NUL is refused too;
  // "a/b", "." or "" all give nullptr.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return nullptr;
  }
  return std::make_shared<FolderItem>(path_ / std::filesystem::path(name));
}

bool FolderItem::Exists() const {
  std::error_code error;
  // The error_code overload turns an unreadable path into false instead of an exception.
  return std::filesystem::exists(path_, error);
}

std::shared_ptr<Sound> FolderItem::OpenAsSound() const {
  return Sound::Open(path_);
}

std::shared_ptr<FolderItem> ResourcesFolderFor(const std::filesystem::path& executable) {
  // An executable at /opt/app/bin/prog gives /opt/app/share/tessaran-18.
  const auto folder = executable.parent_path().parent_path() / "share" / "tessaran-18";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return nullptr;
  return std::make_shared<FolderItem>(folder.lexically_normal());
}

std::shared_ptr<FolderItem> GetApplicationBundleResources() {
  std::error_code error;
  // On Linux, /proc/self/exe links to the running executable; when it cannot be read the result is
  // nullptr, with no line on stderr.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  auto folder = ResourcesFolderFor(executable);
  if (!folder) {
    std::cerr << "tessaran-18: no resources folder at "
              << (executable.parent_path().parent_path() / "share" / "tessaran-18") << '\n';
  }
  return folder;
}

}  // namespace platform
