#pragma once

#include <cstdint>

namespace platform {

// A plain colour, standing for itself in light and dark appearance alike.
struct Color {
  std::uint8_t red = 0, green = 0, blue = 0;
};

class ColorGroup {
 public:
  ColorGroup() = default;
  explicit ColorGroup(Color color) : color_(color) {}
  Color color() const { return color_; }

 private:
  Color color_;
};

}  // namespace platform
