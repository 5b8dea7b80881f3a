#pragma once

#include <memory>
#include <vector>

#include "platform/ui/FileType.h"

// The program's declared file type set: one type, "text".
namespace app::FileTypes {

extern std::shared_ptr<platform::FileType> pText;
extern std::vector<std::shared_ptr<platform::FileType>> pAllFileTypes;

// Builds the type, appends it to the set and registers it with the platform.
void Initialize();
std::shared_ptr<platform::FileType> Text();

}  // namespace app::FileTypes
