/*
 * Wraps a FluidSynth synthesizer that loads one SoundFont on demand and renders it into the
 * output's blocks. Instrument choices made before the font is loaded, or before their presets are
 * pinned by keep, are kept in instruments_. live applies them together once every chosen one is
 * settled, and until then noteOn and noteOff return false. Once the font is loaded, calls that
 * change the synthesizer only try mutex_ and report false when it is busy, while render takes no
 * lock.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "platform/audio/AudioFormat.h"

namespace platform::audio {

namespace {
// The synthesizer's MIDI channels: setInstrument ignores any channel outside 0 to 15, and live
// walks each of them.
constexpr int kChannels = 16;

std::string defaultSoundFont(fluid_settings_t* settings) {
  char* path = nullptr;
  // The copy of the setting is allocated by FluidSynth and freed with fluid_free below; a missing
  // setting gives an empty path.
  if (fluid_settings_dupstr(settings, "synth.default-soundfont", &path) != FLUID_OK || !path) {
    return {};
  }
  std::string result(path);
  fluid_free(path);
  return result;
}

bool readable(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}
}  // namespace

Synth::Synth(std::optional<std::string> soundFont, FontFileAccess files)
    : settings_(new_fluid_settings()) {
  if (!settings_) throw std::runtime_error("cannot create the synthesizer settings");
  fluid_settings_setnum(settings_.get(), "synth.sample-rate", kOutputRate);
  fluid_settings_setint(settings_.get(), "synth.chorus.active", 0);
  // The default gain leaves a three-note chord near -36 dBFS; this brings it to a normal level.
  fluid_settings_setnum(settings_.get(), "synth.gain", 0.6);
  // A sample is read when a channel or keep() first asks for its instrument, not with the font.
  fluid_settings_setint(settings_.get(), "synth.dynamic-sample-loading", 1);
  synth_.reset(new_fluid_synth(settings_.get()));
  if (!synth_) throw std::runtime_error("cannot create the synthesizer");
  if (files.open) {
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings_.get());
    if (!loader) throw std::runtime_error("cannot create the SoundFont loader");
    fluid_sfloader_set_callbacks(loader, files.open, files.read, files.seek, files.tell,
                                 files.close);
    fluid_synth_add_sfloader(synth_.get(), loader);  // tried first; the synthesizer owns it
  }
  // An explicit font wins over the default setting; an empty path fails readable, so loadSoundFont
  // prints its message.
  soundFontPath_ = soundFont ? *soundFont : defaultSoundFont(settings_.get());
}

Synth::~Synth() = default;

bool Synth::loadSoundFont() {
  if (ready()) return true;
  if (readable(soundFontPath_)) {
    std::lock_guard lock(mutex_);
    fontId_ = fluid_synth_sfload(synth_.get(), soundFontPath_.c_str(), 1);
  }
  // A failed load prints why and leaves loaded_ unset.
  if (fontId_ == FLUID_FAILED) {
    std::cerr << "tessaran-18: no General MIDI SoundFont at \"" << soundFontPath_
              << "\"; the note players stay silent"
              << " (install the timgm6mb-soundfont package)\n";
    return false;
  }
  // Stored with release only after fontId_ is set.
  loaded_.store(true, std::memory_order_release);
  return true;
}

// Instruments 1 to 128 take slots 0 to 127 and the drum kit takes slot 128: instrument 1 is slot 0
// and program 0.
std::size_t Synth::slot(std::int64_t instrument) {
  return instrument == kDrumKit ? 128 : static_cast<std::size_t>(instrument - 1);
}

bool Synth::settled(std::int64_t instrument) const {
  return known(instrument) && settled_[slot(instrument)].load(std::memory_order_acquire);
}

void Synth::keep(std::int64_t instrument) {
  if (!known(instrument) || !ready() || settled(instrument)) return;
  const bool drums = instrument == kDrumKit;
  {
    std::lock_guard lock(mutex_);
    // Fails only when the font lacks the preset: then a channel that chooses it loads nothing.
    fluid_synth_pin_preset(synth_.get(), fontId_, drums ? 128 : 0,
                           drums ? 0 : static_cast<int>(instrument - 1));
  }
  settled_[slot(instrument)].store(true, std::memory_order_release);
}

// With the lock held, once the font is loaded: applies the instruments chosen before, once each
// of them is settled. False until then.
bool Synth::live() {
  if (instrumentsApplied_) return true;
  const auto waiting = [this](std::int64_t instrument) {
    return instrument != 0 && !settled(instrument);
  };
  // One chosen instrument not yet pinned by keep holds back every choice, so notes wait until all
  // of them are settled.
  if (std::any_of(instruments_.begin(), instruments_.end(), waiting)) return false;
  instrumentsApplied_ = true;
  for (int channel = 0; channel < kChannels; ++channel) {
    if (instruments_[channel] != 0) applyInstrument(channel, instruments_[channel]);
  }
  return true;
}

bool Synth::setInstrument(int channel, std::int64_t instrument) {
  // An out-of-range channel or an unknown instrument reports true, as done, and changes nothing.
  if (channel < 0 || channel >= kChannels || !known(instrument)) return true;
  const bool loaded = ready();
  std::unique_lock lock(mutex_, std::defer_lock);
  // Once loaded, a busy lock (a pin or a note in progress) makes the call report false rather than
  // wait.
  if (loaded && !lock.try_lock()) return false;
  // Before the font is loaded, or before live succeeds, the choice is only recorded for live to
  // apply.
  if (!loaded || !live()) {
    instruments_[channel] = instrument;
    return true;
  }
  // Live but not yet pinned: false, and the channel keeps its current instrument.
  if (!settled(instrument)) return false;
  instruments_[channel] = instrument;
  applyInstrument(channel, instrument);
  return true;
}

void Synth::applyInstrument(int channel, std::int64_t instrument) {
  fluid_synth_t* synth = synth_.get();
  if (instrument == kDrumKit) {
    fluid_synth_set_channel_type(synth, channel, CHANNEL_TYPE_DRUM);
    fluid_synth_bank_select(synth, channel, 128);
    fluid_synth_program_change(synth, channel, 0);
  } else {
    fluid_synth_set_channel_type(synth, channel, CHANNEL_TYPE_MELODIC);
    fluid_synth_bank_select(synth, channel, 0);
    fluid_synth_program_change(synth, channel, static_cast<int>(instrument - 1));
  }
}

bool Synth::noteOn(int channel, int note, int velocity) {
  if (!ready()) return true;
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || !live()) return false;
  fluid_synth_noteon(synth_.get(), channel, note, velocity);
  return true;
}

bool Synth::noteOff(int channel, int note) {
  if (!ready()) return true;
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || !live()) return false;
  fluid_synth_noteoff(synth_.get(), channel, note);
  return true;
}

// Rendering takes no lock of the synthesizer's, so it goes on while a load holds that lock.
void Synth::render(float* left, float* right, int frames) {
  if (!ready()) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return;
  }
  // Separate left and right buffers, each written from offset 0 with a stride of 1.
  fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
}

int Synth::activeVoices() const {
  if (!ready()) return 0;
  std::unique_lock lock(mutex_, std::try_to_lock);
  // When the lock is busy, the count from the last read that got it is returned.
  if (lock.owns_lock()) voices_ = fluid_synth_get_active_voice_count(synth_.get());
  return voices_;
}

}  // namespace platform::audio
