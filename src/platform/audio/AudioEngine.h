#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopNotePlayer.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/FontLoader.h"
#include "platform/audio/NoteQueue.h"
#include "platform/audio/SampleClock.h"
#include "platform/audio/Synth.h"

namespace platform::audio {

// The program's sound: the note players' synthesizer and every playing Sound, mixed into one
// output stream. Each note message is stamped with the platform clock when it is sent and sounds
// one constant latency later (the output's), at its own frame inside the block; the synthesizer
// starts a note at its next 64-frame step, so a note sounds up to 63 frames (1.4 ms) after that.
// While nothing sounds (no voice, no recording, the reverb's tail died away) neither the
// synthesizer nor the mixer runs: the output gets silence. The SoundFont and each instrument's
// samples load on a thread of their own; while a load runs, the voices sounding play on and the
// notes wait, as does a change to an instrument whose samples are not in yet.
class AudioEngine : public NoteSink {
 public:
  // soundFont, files: as for Synth; by default the system's General MIDI font.
  explicit AudioEngine(std::optional<std::string> soundFont = std::nullopt,
                       FontFileAccess files = {});
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Main thread. Opens the output and loads the SoundFont in the background.
  void start();
  // Main thread. Closes the output.
  void stop();
  // The output's driver while started, else "".
  std::string driver();

  // Any thread; queued, never waits for the audio thread nor for the instrument's samples.
  void setInstrument(int channel, std::int64_t instrument) override;
  void playNote(int channel, std::int64_t note, std::int64_t velocity) override;
  // Any thread: something is about to sound; wakes an output that paused while nothing did.
  void wake();

  // The audio thread, or a test without a device: fills one block of interleaved stereo with
  // the synthesizer and every playing Sound. `timing`: what the output says of the block.
  // Returns false when the block is silence and nothing sounds until the next note or Sound.
  bool mix(float* stereo, int frames, const BlockTiming& timing);
  // The same for an output that only says when it asks for the block: now.
  bool mix(float* stereo, int frames);
  // Any thread; never waits: the SoundFont loads in the background (start() asks for it too).
  void loadSoundFontInBackground() { loader_.loadFont(); }
  // Any thread but the audio thread: loads the SoundFont and waits for it and for the samples of
  // every instrument chosen so far (tests, benchmarks).
  bool loadSoundFont();
  // Any thread: the SoundFont is read; the samples of the instruments chosen may still be loading.
  bool fontRead() const { return synth_.ready(); }
  // Any thread but the audio thread: waits for the samples of every instrument chosen so far.
  void settle() { loader_.settle(); }
  // The thread that mixes: the synthesizer's sounding voices, release tails included.
  int activeVoices() const { return synth_.activeVoices(); }

 private:
  static constexpr int kChunkFrames = 1024;

  void takeNotes();
  void renderChunk(float* stereo, int frames);
  void renderSynth(float* left, float* right, int frames);
  bool apply(const NoteEvent& event);
  void resumeSynth();
  bool fallsIdle(const float* stereo, int frames);

  Synth synth_;
  NoteQueue queue_;
  // Audio thread only.
  SampleClock clock_{kOutputRate};
  std::vector<NoteEvent> due_;
  bool idle_ = true;
  std::int64_t quietFrames_ = 0;  // rendered frames in a row with no voice and no sound heard
  std::int64_t idleSince_ = 0;    // the output's frame when the synthesizer last stopped
  std::array<float, kChunkFrames> left_{};
  std::array<float, kChunkFrames> right_{};

  FontLoader loader_{synth_};  // after synth_: stopped first
  std::mutex outputMutex_;     // the output's life, against a wake from another thread
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace platform::audio
