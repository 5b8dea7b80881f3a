#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "platform/DesktopNotePlayer.h"
#include "platform/testing/NoteRecorder.h"

namespace platform::testing {

// The three note players of a window, NotePlayer1 to NotePlayer3, reached the way a window's
// accessors reach them; any of them can go missing. Counts every lookup.
class TestPlayers {
 public:
  explicit TestPlayers(NoteRecorder* names = nullptr) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      slots_[i].player = std::make_shared<DesktopNotePlayer>();
      if (names) names->nameChannel(slots_[i].player->channel(), std::to_string(i + 1));
    }
  }

  // What the accessor of NotePlayer`n` returns: the player, or nullptr once it is missing.
  std::shared_ptr<DesktopNotePlayer> lookup(int n) {
    std::lock_guard lock(mutex_);
    Slot& s = slot(n);
    ++s.lookups;
    if (s.lookupsLeft == 0) return nullptr;
    if (s.lookupsLeft > 0) --s.lookupsLeft;
    return s.player;
  }
  // NotePlayer`n` goes missing after `lookupsFirst` more lookups have found it.
  void setMissing(int n, int lookupsFirst = 0) {
    std::lock_guard lock(mutex_);
    slot(n).lookupsLeft = lookupsFirst;
  }
  int lookups(int n) {
    std::lock_guard lock(mutex_);
    return slot(n).lookups;
  }
  int channel(int n) { return slot(n).player->channel(); }
  DesktopNotePlayer& player(int n) { return *slot(n).player; }

 private:
  struct Slot {
    std::shared_ptr<DesktopNotePlayer> player;
    int lookups = 0;
    int lookupsLeft = -1;  // -1: never missing
  };
  Slot& slot(int n) { return slots_.at(static_cast<std::size_t>(n - 1)); }

  std::mutex mutex_;
  std::array<Slot, 3> slots_;
};

// TestPlayers behind any interface that declares the three accessors NotePlayer1 to
// NotePlayer3, such as the score's view of a window.
template <class Source>
class PlayersAs : public Source {
 public:
  explicit PlayersAs(TestPlayers& players) : players_(players) {}
  std::shared_ptr<DesktopNotePlayer> NotePlayer1() override { return players_.lookup(1); }
  std::shared_ptr<DesktopNotePlayer> NotePlayer2() override { return players_.lookup(2); }
  std::shared_ptr<DesktopNotePlayer> NotePlayer3() override { return players_.lookup(3); }

 private:
  TestPlayers& players_;
};

}  // namespace platform::testing
