#pragma once

#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::audio {

// One synthesizer with a General MIDI SoundFont, sixteen MIDI channels, at the output rate.
// Threads: loadSoundFont on any one thread, once (it may take a while); every other operation
// on the one thread that renders. Until the font is loaded, notes are dropped and the output is
// silent; instruments are kept and take effect once it is loaded.
class Synth {
 public:
  // soundFont: a SoundFont file; by default the system's default General MIDI font.
  explicit Synth(std::optional<std::string> soundFont = std::nullopt);
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // False, with one line on stderr, when there is no usable SoundFont.
  bool loadSoundFont();
  bool ready() const { return loaded_.load(std::memory_order_acquire); }

  // 1-128: General MIDI program n-1 on bank 0; 16385: the first drum kit. Others are ignored.
  void setInstrument(int channel, std::int64_t instrument);
  void noteOn(int channel, int note, int velocity);
  // Releases every voice of the note on the channel; harmless on a silent note.
  void noteOff(int channel, int note);
  // Fills both buffers with `frames` samples. Works without any audio device.
  void render(float* left, float* right, int frames);
  int activeVoices() const;

  static constexpr std::int64_t kDrumKit = 16385;

 private:
  struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
  };
  struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
  };

  bool live();
  void applyInstrument(int channel, std::int64_t instrument);

  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;  // after settings_: destroyed first
  std::string soundFontPath_;
  std::atomic<bool> loaded_{false};
  bool instrumentsApplied_ = false;
  std::array<std::int64_t, 16> instruments_{};  // 0: never set
};

}  // namespace platform::audio
