#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

using platform::audio::AudioOutput;
using platform::audio::Lost;
using platform::audio::OutputStream;
using platform::audio::OutputStreams;
using platform::audio::Render;
using platform::audio::ServerStream;
using Answer = ServerStream::Answer;
using State = AudioOutput::State;

namespace {

// What the fake system was asked to do, in order; also the server's lost callback, for the test
// to call.
class Journal {
 public:
  void add(const std::string& entry) {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back(entry);
    }
    changed_.notify_all();
  }
  // Waits until `entry` has been written `times` times; false after 10 s.
  bool await(const std::string& entry, int times = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::count(entries_.begin(), entries_.end(), entry) >= times;
    });
  }
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void setLost(Lost lost) {
    std::lock_guard lock(mutex_);
    lost_ = std::move(lost);
  }
  Lost lost() {
    std::lock_guard lock(mutex_);
    return lost_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
  Lost lost_;
};

class FakeStream : public OutputStream {
 public:
  FakeStream(Journal& journal, std::string driver) : journal_(journal), driver_(std::move(driver)) {
    journal_.add("open " + driver_);
  }
  ~FakeStream() override { journal_.add("stop " + driver_); }
  void start() override { journal_.add("start " + driver_); }
  void wake() override { journal_.add("wake " + driver_); }
  std::string driver() const override { return driver_; }

 protected:
  Journal& journal_;

 private:
  std::string driver_;
};

// Answers as told; "hang" waits until interrupted; "lost as it opens" reports the loss before it
// answers that it opened.
class FakeServer final : public ServerStream {
 public:
  FakeServer(Journal& journal, std::string answer)
      : journal_(journal), answer_(std::move(answer)) {}
  ~FakeServer() override {
    if (opens()) journal_.add("stop pulseaudio");
  }
  Answer open(std::string& error) override {
    journal_.add("try server: " + answer_);
    if (answer_ == "hang") {
      std::unique_lock lock(mutex_);
      interrupted_.wait(lock, [this] { return interrupt_; });
    }
    if (answer_ == "lost as it opens") journal_.lost()("Connection terminated");
    if (opens()) return Answer::Opened;
    error = "no server here";
    return answer_ == "slow" ? Answer::NoAnswer : Answer::NoServer;
  }
  void interrupt() override {
    std::lock_guard lock(mutex_);
    interrupt_ = true;
    interrupted_.notify_all();
  }
  void start() override { journal_.add("start pulseaudio"); }
  void wake() override { journal_.add("wake pulseaudio"); }
  std::string driver() const override { return "pulseaudio"; }

 private:
  bool opens() const { return answer_ == "opens" || answer_ == "lost as it opens"; }

  Journal& journal_;
  std::string answer_;
  std::mutex mutex_;
  std::condition_variable interrupted_;
  bool interrupt_ = false;
};

// The server answers each try in turn as `answers` says ("opens", "absent", "slow", "hang"), the
// last answer for every try after; SDL opens the devices in `devices` ("named", "alsa",
// "dummy").
class FakeStreams final : public OutputStreams {
 public:
  FakeStreams(Journal& journal, std::vector<std::string> answers, std::vector<std::string> devices)
      : journal_(journal), answers_(std::move(answers)), devices_(std::move(devices)) {}

  std::unique_ptr<ServerStream> server(const Render&, Lost lost) override {
    journal_.setLost(std::move(lost));
    const std::string answer = answers_.at(std::min(tries_++, answers_.size() - 1));
    return std::make_unique<FakeServer>(journal_, answer);
  }
  std::unique_ptr<OutputStream> sdl(Sdl which, const Render&, std::string& error) override {
    const char* name = which == Sdl::AsNamed ? "named" : which == Sdl::Card ? "alsa" : "dummy";
    if (std::find(devices_.begin(), devices_.end(), name) == devices_.end()) {
      error = std::string("no ") + name;
      return nullptr;
    }
    return std::make_unique<FakeStream>(journal_, name);
  }
  std::unique_ptr<OutputStream> timer(const Render&) override {
    return std::make_unique<FakeStream>(journal_, "timer");
  }

 private:
  Journal& journal_;
  std::vector<std::string> answers_;
  std::vector<std::string> devices_;
  std::size_t tries_ = 0;
};

struct Course {
  const char* name;
  bool serverWanted;
  std::vector<std::string> answers;
  std::vector<std::string> devices;
  const char* until;  // the journal entry at which the output has settled
  State state;
  std::vector<std::string> journal;  // up to `until`
  const char* said;                  // the one line on stderr, or "" for none
};

// The test's name in place of the bytes of the case.
void PrintTo(const Course& course, std::ostream* out) {
  *out << course.name;
}

class AudioOutputCourseTest : public testing::TestWithParam<Course> {};

// Which stream plays first, what stands in for the server and in which order a stream takes
// over: the next one is open before the one playing stops, and starts only after it stopped.
// Tries come without a pause here, the wait between them being zero.
TEST_P(AudioOutputCourseTest, PlaysThroughWhatItCanAndEndsOnTheServerWhereOneIsWanted) {
  const Course& course = GetParam();
  Journal journal;
  testing::internal::CaptureStderr();
  {
    AudioOutput output([](float*, int, const platform::audio::BlockTiming&) { return false; },
                       std::make_unique<FakeStreams>(journal, course.answers, course.devices),
                       course.serverWanted, std::chrono::milliseconds(0));
    ASSERT_TRUE(journal.await(course.until));
    auto entries = journal.entries();
    entries.resize(std::find(entries.begin(), entries.end(), course.until) - entries.begin() + 1);
    EXPECT_EQ(entries, course.journal);
    EXPECT_EQ(output.state(), course.state);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, course.said[0] ? std::string("tessaran-18: ") + course.said + "\n" : "");
}

const std::vector<std::string> kTimerFirst = {"open timer", "start timer"};

std::vector<std::string> After(std::vector<std::string> first, std::vector<std::string> then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Courses, AudioOutputCourseTest,
    testing::Values(
        Course{"ServerAtOnce",
               true,
               {"opens"},
               {"alsa", "dummy"},
               "start pulseaudio",
               State::Server,
               After(kTimerFirst, {"try server: opens", "stop timer", "start pulseaudio"}),
               ""},
        Course{"CardUntilTheServerComes",
               true,
               {"absent", "absent", "opens"},
               {"named", "alsa", "dummy"},
               "start pulseaudio",
               State::Server,
               After(kTimerFirst,
                     {"try server: absent", "open alsa", "stop timer", "start alsa",
                      "try server: absent", "try server: opens", "stop alsa", "start pulseaudio"}),
               ""},
        Course{"DummyUntilTheServerComes",
               true,
               {"absent", "opens"},
               {"named", "dummy"},
               "start pulseaudio",
               State::Server,
               After(kTimerFirst, {"try server: absent", "open dummy", "stop timer", "start dummy",
                                   "try server: opens", "stop dummy", "start pulseaudio"}),
               "no audio device (no server here); playing silently"},
        // A card might lead to that very server and wait for it too.
        Course{"NoCardWhileTheServerIsSlow",
               true,
               {"slow", "slow", "opens"},
               {"alsa", "dummy"},
               "start pulseaudio",
               State::Server,
               After(kTimerFirst, {"try server: slow", "try server: slow", "try server: opens",
                                   "stop timer", "start pulseaudio"}),
               "the sound server does not answer; playing silently until it does"},
        Course{"NamedDriverAndNoServer",
               false,
               {"opens"},
               {"named", "alsa", "dummy"},
               "start named",
               State::Device,
               After(kTimerFirst, {"open named", "stop timer", "start named"}),
               ""},
        Course{"NamedDriverFailsToDummy",
               false,
               {"opens"},
               {"alsa", "dummy"},
               "start dummy",
               State::Silent,
               After(kTimerFirst, {"open dummy", "stop timer", "start dummy"}),
               "no audio device (no named); playing silently"}),
    [](const testing::TestParamInfo<Course>& info) { return info.param.name; });

AudioOutput MakeOutput(Journal& journal, std::vector<std::string> answers,
                       std::vector<std::string> devices) {
  return AudioOutput([](float*, int, const platform::audio::BlockTiming&) { return false; },
                     std::make_unique<FakeStreams>(journal, std::move(answers), std::move(devices)),
                     true, std::chrono::milliseconds(0));
}

// The server lost: the timer stands in at once, said once, and the server's stream takes over
// again when it returns; a wake reaches whichever stream plays.
TEST(AudioOutputTest, ALostServerIsReplacedByTheTimerUntilItReturns) {
  Journal journal;
  testing::internal::CaptureStderr();
  {
    auto output = MakeOutput(journal, {"opens", "absent", "opens"}, {"alsa", "dummy"});
    ASSERT_TRUE(journal.await("start pulseaudio"));
    output.wake();
    journal.lost()("Connection terminated");
    ASSERT_TRUE(journal.await("start pulseaudio", 2));
    EXPECT_EQ(output.state(), State::Server);
    auto entries = journal.entries();
    entries.erase(entries.begin(), std::find(entries.begin(), entries.end(), "wake pulseaudio"));
    EXPECT_EQ(entries,
              (std::vector<std::string>{"wake pulseaudio", "open timer", "stop pulseaudio",
                                        "start timer", "try server: absent", "try server: opens",
                                        "stop timer", "start pulseaudio"}));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessaran-18: lost the sound server (Connection terminated); playing silently until "
            "it returns\n");
}

// A loss reported while the stream opens, before the output takes it, is no less a loss: the
// timer stands in and the server is tried again.
TEST(AudioOutputTest, AServerLostAsItsStreamOpensIsTriedAgain) {
  Journal journal;
  testing::internal::CaptureStderr();
  {
    auto output = MakeOutput(journal, {"lost as it opens", "opens"}, {"alsa", "dummy"});
    ASSERT_TRUE(journal.await("start pulseaudio", 2));
    EXPECT_EQ(output.state(), State::Server);
    auto entries = journal.entries();
    entries.erase(entries.begin(),
                  std::find(entries.begin(), entries.end(), "try server: lost as it opens"));
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "try server: lost as it opens", "stop timer", "start pulseaudio",
                           "open timer", "stop pulseaudio", "start timer", "try server: opens",
                           "stop timer", "start pulseaudio"}));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessaran-18: lost the sound server (Connection terminated); playing silently until "
            "it returns\n");
}

// Construction returns while the server keeps the first try waiting, with the timer playing;
// closing cuts the try short and opens nothing more.
TEST(AudioOutputTest, AServerThatHangsHoldsUpNeitherTheStartNorTheClose) {
  Journal journal;
  {
    auto output = MakeOutput(journal, {"hang"}, {"alsa", "dummy"});
    ASSERT_TRUE(journal.await("try server: hang"));
    EXPECT_EQ(output.state(), State::Connecting);
    EXPECT_EQ(output.driver(), "timer");
  }
  EXPECT_EQ(journal.entries(), After(kTimerFirst, {"try server: hang", "stop timer"}));
}

}  // namespace
