#pragma once

namespace platform {

// Raises ThreadAccessingUIException unless called on the main thread.
void CheckMainThread();

// The platform's native line ending.
inline const char* EndOfLine() {
  return "\n";
}

}  // namespace platform
