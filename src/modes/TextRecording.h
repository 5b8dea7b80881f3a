#pragma once

#include <functional>
#include <memory>

#include "platform/audio/FolderItem.h"
#include "platform/audio/Sound.h"

// The text recording: "tessaran_18_with_text.mp3" in the application's resources folder.
namespace modes::x_tessaran_18_with_text {

// The recording, loaded on the first call and the same object on every call after; nullptr
// when it could not be loaded, and then never tried again. Raises nothing. Any thread.
std::shared_ptr<platform::Sound> tessaran_18_with_text();

// Tests: forget the load; the next call loads from the folder `resources` returns instead of
// the application's resources folder (the real one again when empty).
using ResourcesLookup = std::function<std::shared_ptr<platform::FolderItem>()>;
void ResetForTesting(ResourcesLookup resources = {});
// Tests: hold `sound` as though it had been loaded.
void InstallForTesting(std::shared_ptr<platform::Sound> sound);

}  // namespace modes::x_tessaran_18_with_text
