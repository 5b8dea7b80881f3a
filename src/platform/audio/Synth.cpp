#include "platform/audio/Synth.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "platform/audio/AudioFormat.h"

namespace platform::audio {

namespace {
constexpr int kChannels = 16;

std::string defaultSoundFont(fluid_settings_t* settings) {
  char* path = nullptr;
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

Synth::Synth(std::optional<std::string> soundFont) : settings_(new_fluid_settings()) {
  if (!settings_) throw std::runtime_error("cannot create the synthesizer settings");
  fluid_settings_setnum(settings_.get(), "synth.sample-rate", kOutputRate);
  fluid_settings_setint(settings_.get(), "synth.chorus.active", 0);
  // The default gain leaves a three-note chord near -36 dBFS; this brings it to a normal level.
  fluid_settings_setnum(settings_.get(), "synth.gain", 0.6);
  synth_.reset(new_fluid_synth(settings_.get()));
  if (!synth_) throw std::runtime_error("cannot create the synthesizer");
  soundFontPath_ = soundFont ? *soundFont : defaultSoundFont(settings_.get());
}

Synth::~Synth() = default;

bool Synth::loadSoundFont() {
  if (ready()) return true;
  if (!readable(soundFontPath_) ||
      fluid_synth_sfload(synth_.get(), soundFontPath_.c_str(), 1) == FLUID_FAILED) {
    std::cerr << "tessaran-18: no General MIDI SoundFont at \"" << soundFontPath_
              << "\"; the note players stay silent"
              << " (install the timgm6mb-soundfont package)\n";
    return false;
  }
  loaded_.store(true, std::memory_order_release);
  return true;
}

bool Synth::live() {
  if (!ready()) return false;
  if (!instrumentsApplied_) {
    instrumentsApplied_ = true;
    for (int channel = 0; channel < kChannels; ++channel) {
      if (instruments_[channel] != 0) applyInstrument(channel, instruments_[channel]);
    }
  }
  return true;
}

void Synth::setInstrument(int channel, std::int64_t instrument) {
  const bool known = (instrument >= 1 && instrument <= 128) || instrument == kDrumKit;
  if (channel < 0 || channel >= kChannels || !known) return;
  instruments_[channel] = instrument;
  if (live()) applyInstrument(channel, instrument);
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

void Synth::noteOn(int channel, int note, int velocity) {
  if (live()) fluid_synth_noteon(synth_.get(), channel, note, velocity);
}

void Synth::noteOff(int channel, int note) {
  if (live()) fluid_synth_noteoff(synth_.get(), channel, note);
}

void Synth::render(float* left, float* right, int frames) {
  if (!live()) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return;
  }
  fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
}

int Synth::activeVoices() const {
  return fluid_synth_get_active_voice_count(synth_.get());
}

}  // namespace platform::audio
