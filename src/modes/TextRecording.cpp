/*
 * Loads the text recording once and caches it, with hooks that let tests swap the resources folder
 * or the sound.
 */
#include "modes/TextRecording.h"

namespace modes::x_tessaran_18_with_text {

namespace {
std::shared_ptr<platform::Sound> permaSound;
bool loaded = false;
ResourcesLookup resourcesLookup;

std::shared_ptr<platform::FolderItem> ResourcesFolder() {
  // An empty lookup falls back to the application's resources folder.
  return resourcesLookup ? resourcesLookup() : platform::GetApplicationBundleResources();
}
}  // namespace

std::shared_ptr<platform::Sound> tessaran_18_with_text() {
  if (loaded) return permaSound;
  // Set before trying, so a failed load keeps returning nullptr until ResetForTesting.
  loaded = true;
  const std::shared_ptr<platform::FolderItem> folder = ResourcesFolder();
  if (!folder) return permaSound;
  const std::shared_ptr<platform::FolderItem> file = folder->Child("tessaran_18_with_text.mp3");
  if (!file) return permaSound;
  permaSound = file->OpenAsSound();
  return permaSound;
}

void ResetForTesting(ResourcesLookup resources) {
  resourcesLookup = std::move(resources);
  permaSound = nullptr;
  loaded = false;
}

void InstallForTesting(std::shared_ptr<platform::Sound> sound) {
  permaSound = std::move(sound);
  loaded = true;
}

}  // namespace modes::x_tessaran_18_with_text
