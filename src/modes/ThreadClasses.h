#pragma once

#include <memory>

#include "platform/threads/Thread.h"

// The twelve mode thread classes: bare threads, told apart by class only.
namespace modes {

#define TESSARAN_THREAD_CLASS(Name)                                                 \
  class Name : public platform::Thread {                                            \
   public:                                                                          \
    static const platform::ClassInfo& Class() {                                     \
      static const platform::ClassInfo info(#Name, &platform::Thread::Class(), {}); \
      return info;                                                                  \
    }                                                                               \
    const platform::ClassInfo& classInfo() const override { return Class(); }       \
  };

TESSARAN_THREAD_CLASS(OriginalChords)
TESSARAN_THREAD_CLASS(OriginalChordsMelody)
TESSARAN_THREAD_CLASS(OriginalChordsMelodyDrum)
TESSARAN_THREAD_CLASS(OneShotChords)
TESSARAN_THREAD_CLASS(OneShotChordsMelody)
TESSARAN_THREAD_CLASS(OneShotChordsMelodyDrum)
TESSARAN_THREAD_CLASS(RandomChords)
TESSARAN_THREAD_CLASS(RandomChordsMelody)
TESSARAN_THREAD_CLASS(RandomChordsMelodyDrum)
TESSARAN_THREAD_CLASS(AllRandom)
TESSARAN_THREAD_CLASS(BuildLoop)
TESSARAN_THREAD_CLASS(BuildLoopRandom)

#undef TESSARAN_THREAD_CLASS

// The window-owned form of a thread class: the thread tied to its window, without keeping the
// window alive, and to its index, its place in the window's registry counted from 1.
template <class ThreadClass, class WindowClass>
class Owned : public ThreadClass {
 public:
  void Constructor() {}
  void setOwner(const std::shared_ptr<WindowClass>& window, int index) {
    window_ = window;
    index_ = index;
  }
  std::shared_ptr<WindowClass> window() const { return window_.lock(); }
  int index() const { return index_; }

 private:
  std::weak_ptr<WindowClass> window_;
  int index_ = 0;
};

}  // namespace modes
