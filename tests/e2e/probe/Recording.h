#pragma once

#include <filesystem>
#include <vector>

namespace probe {

// An MP3 decoded to mono float samples at its own rate, read with the decoding library directly
// (not through the program), so the reference cannot share a fault with what it checks.
struct Recording {
  long rate = 0;
  std::vector<float> samples;
};
Recording DecodeReference(const std::filesystem::path& path);

}  // namespace probe
