/*
 * Adds the bass-drum hit to the melody bar through the afterStrike hook, so a hit follows the
 * chord note-ons of each odd slot.
 */
#include "score/drums/DrumLayer.h"

#include "score/Send.h"
#include "score/melody/MelodyLayer.h"

namespace score::drums {

void HitOnOddSlots(PlayerSource& window, int slot) {
  if (slot % 2 == 1) Send(window, Voice::Drum, HitNote, HitVelocity);
}

void PlayBar(PlayerSource& window, const ScoreBar& row) {
  melody::PlayBar(window, row, &HitOnOddSlots);
}

}  // namespace score::drums
