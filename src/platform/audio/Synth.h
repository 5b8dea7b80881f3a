#pragma once

#include <fluidsynth.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::audio {

// How the synthesizer reads SoundFont files. Unset: FluidSynth's own file access.
struct FontFileAccess {
  fluid_sfloader_callback_open_t open = nullptr;
  fluid_sfloader_callback_read_t read = nullptr;
  fluid_sfloader_callback_seek_t seek = nullptr;
  fluid_sfloader_callback_close_t close = nullptr;
  fluid_sfloader_callback_tell_t tell = nullptr;
};

// One synthesizer with a General MIDI SoundFont, sixteen MIDI channels, at the output rate. Only
// the samples of the instruments kept are in memory.
// Threads: loadSoundFont and keep on one loading thread (they read the disk and may take a
// while); every other operation on the one thread that renders, which never waits for a load:
// while one runs, the operations that answer false must be tried again later, in order. Until the
// font is loaded, notes are dropped and the output is silent; instruments are kept and take effect
// once it is loaded. From then on, notes wait (answer false) until the instruments chosen before
// are kept too.
class Synth {
 public:
  // soundFont: a SoundFont file; by default the system's default General MIDI font.
  explicit Synth(std::optional<std::string> soundFont = std::nullopt, FontFileAccess files = {});
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Loading thread. False, with one line on stderr, when there is no usable SoundFont.
  bool loadSoundFont();
  bool ready() const { return loaded_.load(std::memory_order_acquire); }
  // Loading thread, after loadSoundFont: loads the instrument's samples and keeps them in memory,
  // so choosing it later loads nothing. An instrument the font lacks is settled all the same.
  void keep(std::int64_t instrument);
  // Any thread: the instrument is kept, or the font lacks it.
  bool settled(std::int64_t instrument) const;

  // 1-128: General MIDI program n-1 on bank 0; 16385: the first drum kit. Others are ignored.
  // False while a load runs or while the instrument is not settled.
  bool setInstrument(int channel, std::int64_t instrument);
  // False while a load runs, or once the font is loaded while an instrument chosen before is not
  // settled: then the note waits.
  bool noteOn(int channel, int note, int velocity);
  // Releases every voice of the note on the channel; harmless on a silent note. False as noteOn.
  bool noteOff(int channel, int note);
  // Fills both buffers with `frames` samples: the voices sounding, even while a load runs. Works
  // without any audio device.
  void render(float* left, float* right, int frames);
  // The sounding voices; while a load runs, as many as when last asked.
  int activeVoices() const;

  static constexpr std::int64_t kDrumKit = 16385;
  static bool known(std::int64_t instrument) {
    return (instrument >= 1 && instrument <= 128) || instrument == kDrumKit;
  }

 private:
  struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
  };
  struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
  };

  static std::size_t slot(std::int64_t instrument);
  bool live();
  void applyInstrument(int channel, std::int64_t instrument);

  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;  // after settings_: destroyed first
  std::string soundFontPath_;
  int fontId_ = FLUID_FAILED;
  std::atomic<bool> loaded_{false};
  std::array<std::atomic<bool>, 129> settled_{};  // by slot()
  // Held around every call into the synthesizer but rendering: the loading thread waits for it,
  // the rendering thread only tries it.
  mutable std::mutex mutex_;
  // Rendering thread only.
  bool instrumentsApplied_ = false;
  std::array<std::int64_t, 16> instruments_{};  // 0: never set
  mutable int voices_ = 0;
};

}  // namespace platform::audio
