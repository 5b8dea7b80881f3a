/*
 * Loads a PPM screenshot of the player window and reads the state of its controls from pixel
 * brightness at fixed rectangles. Content maps a rectangle from content coordinates to image rows
 * by placing the content area at the bottom 470 rows of the image. Over such a rectangle it
 * answers darkest, count-below and median queries. The describe helpers compare those values with
 * ink thresholds to decide what is shown, enabled or selected. DescribeWindow joins their findings
 * into one line.
 */
#include "Screen.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace probe {

namespace {
// Rows above the bottom 470 of the image lie outside content coordinates.
constexpr int kContentHeight = 470;
constexpr int kInk = 100;         // darker than this: text of an enabled control
constexpr int kFaintInk = 200;    // darker than this: any text or outline at all
constexpr int kWheelInk = 160;    // the wheel's spokes
constexpr int kWheelPixels = 20;  // spoke pixels that make the wheel visible

struct Control {
  const char* name;
  Rect rect;
};

// Each mode's radio rectangle as left, top, width and height in content coordinates; its caption
// and indicator dot are derived from it.
constexpr std::array<Control, 12> kModes{{
    {"original chords", {30, 20, 120, 20}},
    {"original melody", {160, 20, 120, 20}},
    {"original drums", {280, 20, 120, 20}},
    {"one shot chords", {30, 60, 120, 20}},
    {"one shot melody", {160, 60, 120, 20}},
    {"one shot drums", {280, 60, 120, 20}},
    {"random chords", {30, 100, 120, 20}},
    {"random melody", {160, 100, 120, 22}},
    {"random drums", {280, 100, 120, 20}},
    {"build and loop", {30, 140, 120, 20}},
    {"random", {160, 140, 120, 20}},
    {"build and loop random", {280, 140, 150, 20}},
}};
constexpr Rect kStart{190, 210, 70, 20};
constexpr Rect kStop{190, 324, 70, 20};
constexpr Rect kWheel{208, 260, 34, 34};
constexpr Rect kTextSegment{170, 406, 55, 24};
constexpr Rect kPlaySegment{225, 406, 55, 24};

// Reads pixels in content coordinates.
class Content {
 public:
  // For a 500-row shot, top_ is 30, so content row 0 reads image row 30.
  explicit Content(const Screenshot& shot) : shot_(shot), top_(shot.height() - kContentHeight) {}

  int darkest(const Rect& r) const {
    int least = 255;
    forEach(r, [&](int v) { least = std::min(least, v); });
    return least;
  }
  int count(const Rect& r, int below) const {
    int n = 0;
    forEach(r, [&](int v) { n += v < below; });
    return n;
  }
  // nth_element places the middle value without a full sort; for an even count it takes the upper
  // middle, e.g. the third smallest of four.
  int median(const Rect& r) const {
    std::vector<int> values;
    forEach(r, [&](int v) { values.push_back(v); });
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  }

 private:
  template <class F>
  void forEach(const Rect& r, F f) const {
    for (int y = r.top; y < r.top + r.height; ++y) {
      // luma returns 255 outside the image, so any part of a rectangle that overruns it reads as
      // white.
      for (int x = r.left; x < r.left + r.width; ++x) f(shot_.luma(x, y + top_));
    }
  }
  const Screenshot& shot_;
  int top_;
};

// Shrinks by `by` on every side, e.g. inset({190, 210, 70, 20}, 4) is {194, 214, 62, 12}, so edge
// pixels are left out.
Rect inset(const Rect& r, int by) {
  return {r.left + by, r.top + by, r.width - 2 * by, r.height - 2 * by};
}
// The radio's round indicator sits at its left edge, its caption to the right.
Rect indicatorDot(const Rect& r) {
  return {r.left + 5, r.top + r.height / 2 - 2, 4, 4};
}
Rect caption(const Rect& r) {
  return {r.left + 18, r.top, r.width - 18, r.height};
}

const char* enabledWord(bool enabled) {
  return enabled ? "enabled" : "disabled";
}

std::string describeModes(const Content& c) {
  int shown = 0;
  int enabled = 0;
  std::string selected;
  for (const Control& mode : kModes) {
    // A caption with no pixel darker than kFaintInk counts as not shown and is left out of every
    // tally.
    if (c.darkest(caption(mode.rect)) >= kFaintInk) continue;
    ++shown;
    // A shown caption counts as enabled only with ink darker than kInk; grey text from 100 up to
    // 199 counts as disabled.
    enabled += c.darkest(caption(mode.rect)) < kInk;
    if (c.darkest(indicatorDot(mode.rect)) < kFaintInk) {
      selected += selected.empty() ? mode.name : std::string(", ") + mode.name;
    }
  }
  // With no mode shown, enabled and shown are both 0, so the state reads enabled.
  const char* state = enabled == shown ? "enabled" : enabled == 0 ? "disabled" : "partly enabled";
  return "modes " + std::to_string(shown) + " " + state + "; selected " +
         (selected.empty() ? "none" : selected);
}

std::string describeSelector(const Content& c) {
  // Dark text in either segment makes the whole selector count as enabled.
  const bool enabled =
      std::min(c.darkest(inset(kTextSegment, 3)), c.darkest(inset(kPlaySegment, 3))) < kInk;
  const int text = c.median(inset(kTextSegment, 3));
  const int play = c.median(inset(kPlaySegment, 3));
  // The segment whose pixels are darker at the median is taken as chosen.
  const char* chosen = text < play ? "text" : play < text ? "play" : "neither";
  return std::string("selector ") + enabledWord(enabled) + " on " + chosen;
}
}  // namespace

// ImageMagick writes 16-bit samples unless told otherwise; 8 bits are kept.
Screenshot Screenshot::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Screenshot shot;
  in >> magic >> shot.width_ >> shot.height_ >> maxValue;
  if (!in || magic != "P6" || (maxValue != 255 && maxValue != 65535) || shot.width_ <= 0 ||
      shot.height_ <= 0) {
    throw std::runtime_error("not a binary PPM: " + path.string());
  }
  // Skips the single whitespace byte after the header's max value, so the pixel data starts at the
  // next read.
  in.get();
  const std::size_t samples = static_cast<std::size_t>(shot.width_) * shot.height_ * 3;
  // At 65535 each sample takes two bytes, most significant first, so the loop below keeps the
  // first byte of each.
  const std::size_t bytesPerSample = maxValue == 255 ? 1 : 2;
  std::vector<std::uint8_t> raw(samples * bytesPerSample);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  if (!in) throw std::runtime_error("truncated PPM: " + path.string());
  shot.rgb_.resize(samples);
  for (std::size_t i = 0; i < samples; ++i) shot.rgb_[i] = raw[i * bytesPerSample];  // high byte
  return shot;
}

int Screenshot::luma(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  // Weights 0.299, 0.587 and 0.114 in integer thousandths, e.g. pure green 255 gives 587 * 255 /
  // 1000 = 149.
  return (299 * rgb_[i] + 587 * rgb_[i + 1] + 114 * rgb_[i + 2]) / 1000;
}

std::string DescribeWindow(const Screenshot& shot) {
  const Content c(shot);
  // The wheel counts as shown when at least 20 pixels in its box are darker than 160.
  const bool wheel = c.count(kWheel, kWheelInk) >= kWheelPixels;
  return describeModes(c) + "; start " + enabledWord(c.darkest(inset(kStart, 4)) < kInk) +
         "; stop " + enabledWord(c.darkest(inset(kStop, 4)) < kInk) + "; wheel " +
         (wheel ? "shown" : "hidden") + "; " + describeSelector(c);
}

}  // namespace probe
