/*
 * Plays the ChordsMelody bar as 8 slots of 4 steps, each ending with a 125000-microsecond wait, so
 * chord strikes still fall every 500000. MelodyVoice keeps the current pitch and gate. The pitch
 * is redrawn only on steps 1 and 2, so steps 3 and 4 reuse step 2's pitch, while the gate is
 * redrawn on every step. After step 32, the melody player gets note-offs for 36 through 83, then
 * the last strike is ended.
 */
#include "score/melody/MelodyLayer.h"

#include <memory>

#include "platform/Random.h"
#include "platform/threads/Scheduler.h"
#include "score/Send.h"
#include "score/chords/ChordLayer.h"

namespace score::melody {

namespace {

// The melody's working values for one bar. Each draw takes a new generator, kept until the
// next draw of its kind replaces it.
class MelodyVoice {
 public:
  explicit MelodyVoice(const ScoreBar& row) : row_(row) {}

  void drawPitch() {
    pitchGenerator_ = std::make_shared<platform::Random>();
    const std::int64_t drawn = pitchGenerator_->InRange(1, 3);
    // A draw of 2 picks row_.melody[1]. A draw outside 1-3 is used as the pitch itself.
    pitch_ = drawn >= 1 && drawn <= 3 ? row_.melody[static_cast<std::size_t>(drawn - 1)] : drawn;
  }

  void drawGate() {
    gateGenerator_ = std::make_shared<platform::Random>();
    gate_ = gateGenerator_->InRange(1, 16);
  }

  void playGate(PlayerSource& window) const {
    if (GateOpens(gate_)) Send(window, Voice::Melody, pitch_, NoteVelocity);
  }

 private:
  const ScoreBar& row_;
  std::int64_t pitch_ = 0;
  std::int64_t gate_ = 0;
  std::shared_ptr<platform::Random> pitchGenerator_;
  std::shared_ptr<platform::Random> gateGenerator_;
};

// Step `step` (1-4) of chord slot `slot` (1-8), ending with its wait.
void PlayStep(PlayerSource& window, const ScoreBar& row, MelodyVoice& melody, int slot, int step,
              AfterStrike afterStrike) {
  // From slot 2 on, step 1 ends the previous strike before anything is drawn, in the same order
  // chords::PlayBar uses.
  if (step == 1 && slot > 1) chords::StrikeOff(window, row);
  if (step <= 2) melody.drawPitch();
  melody.drawGate();
  if (step == 1) {
    chords::StrikeOn(window, row, slot);
    if (afterStrike) afterStrike(window, slot);
  }
  melody.playGate(window);
  WaitMicroseconds(StepMicroseconds);
}

void Release(PlayerSource& window) {
  for (std::int64_t note = ReleaseLowest; note <= ReleaseHighest; ++note) {
    Send(window, Voice::Melody, note, 0);
    // Yields after each of the 48 note-offs.
    platform::BackgroundTaskYield();
  }
}

}  // namespace

void PlayBar(PlayerSource& window, const ScoreBar& row, AfterStrike afterStrike) {
  MelodyVoice melody(row);
  for (int slot = 1; slot <= chords::StrikesPerBar; ++slot) {
    for (int step = 1; step <= StepsPerSlot; ++step) {
      PlayStep(window, row, melody, slot, step, afterStrike);
    }
  }
  Release(window);
  chords::StrikeOff(window, row);
}

}  // namespace score::melody
