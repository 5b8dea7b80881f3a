#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace probe {

// A screenshot of the player window as a binary PPM (import -window <id> ppm:file).
class Screenshot {
 public:
  static Screenshot Load(const std::filesystem::path& path);

  int width() const { return width_; }
  int height() const { return height_; }
  // Luminance 0 (black) to 255 (white); 255 outside the image.
  int luma(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

// A rectangle in the window's content coordinates (below the menu bar).
struct Rect {
  int left, top, width, height;
};

// What the window shows, read from its pixels, as one line such as
// "modes 12 enabled; selected random; start enabled; stop disabled; wheel hidden;
// selector disabled on text".
std::string DescribeWindow(const Screenshot& shot);

}  // namespace probe
