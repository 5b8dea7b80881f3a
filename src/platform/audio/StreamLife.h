#pragma once

namespace platform::audio {

// The life of a stream to a sound server, from opening to its end. A failure may come at any
// moment, on the server's thread; it is told once: by the result of opening, until the opener
// has taken the stream as its own, and as a loss from then on. Every call under the one lock that
// the stream's callbacks hold.
class StreamLife {
 public:
  enum class Stage {
    Opening,      // connecting and opening, corked
    Priming,      // silence written and the stream uncorked; the server has not asked for more
    Flowing,      // the server asked for more since: it plays the stream
    Established,  // the opener took it; a failure from now on is a loss
    Failed,       // a failure came: the end
  };

  Stage stage() const { return stage_; }
  void primed() { move(Stage::Opening, Stage::Priming); }
  // The server asked for sound: true when that shows that it plays a primed stream.
  bool asked() { return move(Stage::Priming, Stage::Flowing); }
  // Whether priming is over, one way or the other.
  bool primeDecided() const { return stage_ == Stage::Flowing || stage_ == Stage::Failed; }
  // The opener takes a flowing stream; false when it failed meanwhile, and then the opener says
  // why.
  bool establish() { return move(Stage::Flowing, Stage::Established); }
  // A failure: true, once, when it is to be reported as a loss.
  bool fail() {
    const bool lost = stage_ == Stage::Established;
    stage_ = Stage::Failed;
    return lost;
  }

 private:
  bool move(Stage from, Stage to) {
    if (stage_ != from) return false;
    stage_ = to;
    return true;
  }

  Stage stage_ = Stage::Opening;
};

}  // namespace platform::audio
