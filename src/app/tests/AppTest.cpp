/*
 * Checks the about text, the menu bar, the start-up sequence and how the built program exits when
 * there is no display. The about test splits the message with lines() and compares it line by
 * line. The menu tests call the same MenuBar1 accessor that start-up uses. StartupTest drives
 * app::Main with a step observer that records each step name and then either quits the event loop
 * or throws. runProgram forks and execs the built binary with a filtered environment, and collects
 * its stderr and wait status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "platform/Exceptions.h"
#include "platform/threads/Thread.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/MsgBox.h"
#include "window/Window1.h"

namespace {

// Splits on '\n'. getline gives no piece after a final newline, so an empty line is added in that
// case. For non-empty text the count is then always the number of newlines plus one: "a\nb\n"
// gives "a", "b", "".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  if (!text.empty() && text.back() == '\n') out.push_back("");
  return out;
}

TEST(AboutMessageTest, HasTwentySixLinesWithItsSpecialCharactersIntact) {
  // Every line as it must read; nullptr where the wording is ours to choose (3 and 19).
  const char* const expected[26] = {
      "Tessaran 18",
      "",
      nullptr,
      "It has twelve options for performance:",
      "Original chords - the chord sequence played continuously in its original order.",
      "Original melody \u2013 the chord sequence in its original order with a computer generated "
      "melody, played continuously.",
      "Original drums \u2013 the chord sequence in its original order with a computer generated "
      "melody and bass drum, played continuously.",
      "One shot chords - all 25 of the original chords played once only in a random order.",
      "One shot melody - all 25 of the original chords played once only in a random order with a "
      "computer generated melody.",
      "One shot drums - all 25 of the original chords played once only in a random order with a "
      "computer generated melody and bass drum.",
      "Random chords - all 25 of the original chords played in a random order.",
      "Random melody - all 25 of the original chords played in a random order with a computer "
      "generated melody.",
      "Random drums - all 25 of the original chords played in a random order with a computer "
      "generated melody and bass drum.",
      "Build and loop - the chord sequence, followed by the sequence with melody followed by the "
      "sequence with melody and drums played continuously.",
      "Random \u2013 this will play any of the 75 bars of the original work (chords only, chords "
      "with melody or chords with melody and bass drum) and will run indefinitely until stopped "
      "by the user.",
      "Build and loop random - the chord sequence in one shot mode, followed by the sequence with "
      "melody in one shot mode, followed by the sequence with melody and drums played "
      "continuously in random mode.",
      "In continuous mode the machine will run indefinitely until stopped by the user.",
      "",
      nullptr,
      "tessaran.example",
      "tessaran.example",
      "",
      "Thanks for listening to this tessaran.",
      "If you enjoyed it and would like to make a donation of 49p (\u00a30.49) then please visit",
      "tessaran.example/tzweb/tzpayment.html",
      "Thank you."};
  const std::string text = app::AboutMessage();
  const auto l = lines(text);
  // ASSERT stops the test here on a wrong count, so the indexed reads below stay in range. The
  // last line is also checked as "Thank you.", so 26 pieces with 25 newlines means the text ends
  // without a newline.
  ASSERT_EQ(l.size(), 26u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  // Counts from 1 to match the expected table and the failure message, and skips the null entries.
  for (int line = 1; line <= 26; ++line) {
    if (expected[line - 1]) {
      EXPECT_EQ(l[line - 1], expected[line - 1]) << "line " << line;
    }
  }
  EXPECT_NE(l[2].find("Lindrel"), std::string::npos);
  // rfind starting at position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(l[18].rfind("Tessaran 18 ", 0), 0u);
  EXPECT_FALSE(std::any_of(l[2].begin(), l[2].end(), [](char c) { return c & 0x80; }));
}

// Global so that the plain function pointer handed to the interceptor can reach it.
std::vector<std::string> shown;
void intercept(const std::string& text) {
  shown.push_back(text);
}

TEST(AboutMessageTest, TheMenuActionShowsTheMessageEachTimeAndReturnsFalse) {
  platform::Scheduler::instance().adoptMainThread();
  // Messages are recorded instead of shown. The interceptor is reset to nullptr at the end so
  // later tests see the normal box.
  platform::SetMsgBoxInterceptor(&intercept);
  app::App application;
  shown.clear();
  EXPECT_FALSE(application._abouttz_Action());
  EXPECT_FALSE(application._abouttz_Action());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], app::AboutMessage());
  EXPECT_EQ(shown[1], shown[0]);
  platform::SetMsgBoxInterceptor(nullptr);
}

TEST(MenuBarTest, OneMenuWithOneItemBuiltOnce) {
  platform::Scheduler::instance().adoptMainThread();
  // MenuBar1 gives the same bar on a second call, as the next line checks.
  auto bar = app::implicit::MenuBar1();
  EXPECT_EQ(app::implicit::MenuBar1(), bar);
  ASSERT_EQ(bar->children().size(), 1u);
  auto menu = bar->Child("FileMenu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(bar->children()[0], menu);
  EXPECT_EQ(menu->Name(), "FileMenu");
  EXPECT_EQ(menu->Text(), "About Tessaran 18");
  EXPECT_EQ(menu->Shortcut(), "");
  EXPECT_TRUE(menu->AutoEnabled());
  EXPECT_TRUE(menu->Visible());
  ASSERT_EQ(menu->children().size(), 1u);
  // Lookup finds the item inside the menu, while Child sees direct children only, as the check for
  // a null bar child shows.
  auto item = bar->Lookup("abouttz");
  ASSERT_TRUE(item);
  EXPECT_EQ(item, menu->children()[0]);
  EXPECT_EQ(menu->Child("abouttz"), item);
  EXPECT_EQ(bar->Child("abouttz"), nullptr);  // a child of the menu, not of the bar
  EXPECT_EQ(item->Name(), "abouttz");
  EXPECT_EQ(item->Text(), "About Tessaran 18");
  EXPECT_EQ(item->Shortcut(), "");
  EXPECT_TRUE(item->AutoEnabled());
  EXPECT_TRUE(item->Visible());
  EXPECT_TRUE(item->children().empty());
}

TEST(MenuBarTest, MenuItemsRefuseAModeThread) {
  platform::Scheduler::instance().adoptMainThread();
  // A simulated clock at time 0 lets runFor(0) run the started thread without waiting.
  platform::Scheduler::instance().useSimulatedClock(0);
  auto bar = app::implicit::MenuBar1();
  bool threw = false;
  auto thread = std::make_shared<platform::Thread>();
  // The Run handler executes on the new thread, so the Lookup there is an access from outside the
  // main thread. `threw` is captured by reference for the check after runFor.
  platform::RuntimeAddEventHandler(
      *thread, platform::events::Run,
      {"( Thread )", [&](platform::Object&, const platform::DictionaryArray*) {
         try {
           bar->Lookup("abouttz");
         } catch (const platform::ThreadAccessingUIException&) {
           threw = true;
         }
       }});
  thread->Start();
  platform::Scheduler::instance().runFor(0);
  EXPECT_TRUE(threw);
  // Puts the real clock back so that later tests do not inherit the simulated one.
  platform::Scheduler::instance().useRealClock();
}

// Start-up runs its steps in order; an exception in any early step ends the chain before the
// event loop.
class StartupTest : public ::testing::Test {
 protected:
  // Clears the file types, the text type and the app object an earlier Main left behind, so the
  // counts checked afterwards start from nothing.
  void SetUp() override {
    platform::Scheduler::instance().adoptMainThread();
    app::FileTypes::pAllFileTypes.clear();
    app::FileTypes::pText.reset();
    platform::DesktopApplication::SetAppObject(nullptr);
  }
  void TearDown() override {
    // The observer captures the fixture's steps_ by reference, so it is cleared before the fixture
    // goes away. Closing the windows lets the next Main open a fresh Window1.
    app::SetStepObserver({});
    platform::Scheduler::instance().shutdown();
    platform::DesktopWindow::CloseAllWindows();
  }
  std::vector<std::string> steps_;
};

TEST_F(StartupTest, RunsEveryStepInOrderAndReturnsWhenTheLoopQuits) {
  app::SetStepObserver([&](const char* step) {
    steps_.push_back(step);
    if (std::string(step) == "RuntimeRun") {
      // What start-up has built by the time the event loop starts.
      EXPECT_TRUE(platform::DesktopWindow::FindOpenWindow(window::Window1::Class()));
      // singleShot(0) queues the quit to run once the loop is processing events, so Main returns
      // instead of blocking.
      QTimer::singleShot(0, [] { platform::runtime::Quit(); });
    }
  });
  app::Main();
  // The exact order of all seven steps, with RuntimeRun last.
  EXPECT_EQ(steps_,
            (std::vector<std::string>{"EnableDarkModeSupport", "InitFileTypes", "NewAppInstance",
                                      "ApplicationAddMenuHandlers", "RunFrameworkInitialization",
                                      "LateStartup", "RuntimeRun"}));
  auto application = app::implicit::App();
  ASSERT_TRUE(application);
  EXPECT_EQ(app::implicit::App(), application);
  EXPECT_EQ(application->MajorVersion, 1);
  EXPECT_EQ(application->MinorVersion, 0);
  EXPECT_EQ(application->BugVersion, 1);
  EXPECT_EQ(application->NonReleaseVersion, 0);
  EXPECT_EQ(application->StageCode, 3);
  EXPECT_EQ(application->ShortVersion, "");
  // One handler only: registering the menu handler twice would show as 2.
  EXPECT_EQ(application->menuHandlerCount("abouttz"), 1u);
  EXPECT_FALSE(application->IsEventImplemented("Opening"));
  EXPECT_FALSE(application->IsEventImplemented("UnhandledException"));
  // Set by the EnableDarkModeSupport step.
  EXPECT_TRUE(platform::DesktopApplication::darkModeSupport());
  EXPECT_EQ(application->MenuBar(), app::implicit::MenuBar1());
  auto window = window::implicit::Window1();
  EXPECT_EQ(window->MenuBar(), application->MenuBar());
  // The implicit accessor returns the window start-up opened instead of making another.
  EXPECT_EQ(window::implicit::Window1(), window);  // no second window

  // InitFileTypes adds exactly one type, the same object that Text() returns.
  ASSERT_EQ(app::FileTypes::pAllFileTypes.size(), 1u);
  EXPECT_EQ(app::FileTypes::pAllFileTypes[0], app::FileTypes::Text());
  auto type = app::FileTypes::Text();
  EXPECT_EQ(type->Name(), "text");
  EXPECT_EQ(type->MacType(), "TEXT");
  EXPECT_EQ(type->MacCreator(), "R*ch");
  EXPECT_TRUE(type->Imported());
  type->toString();  // registers once only
  const auto registered = platform::FileType::registrations();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].name, "text");
  EXPECT_EQ(registered[0].extensions, "");
  EXPECT_EQ(registered[0].identifier, "");
}

TEST_F(StartupTest, AnExceptionInAnEarlyStepEndsStartUpWithoutTheEventLoop) {
  // Each pass runs Main again and fails at a different step.
  for (const char* failing : {"InitFileTypes", "NewAppInstance", "RunFrameworkInitialization"}) {
    SCOPED_TRACE(failing);
    steps_.clear();
    app::SetStepObserver([&](const char* step) {
      steps_.push_back(step);
      // Throwing as the step begins stops its own work from running.
      if (std::string(step) == failing) throw platform::NilObjectException();
    });
    // The unhandled-exception handling writes its report to stderr, which is captured here.
    testing::internal::CaptureStderr();
    app::Main();
    const std::string err = testing::internal::GetCapturedStderr();
    // The failing step is the last one recorded, so no later step began.
    EXPECT_EQ(steps_.back(), failing);
    EXPECT_EQ(std::count(steps_.begin(), steps_.end(), std::string("RuntimeRun")), 0);
    EXPECT_NE(err.find("NilObjectException"), std::string::npos);
  }
}

// Runs the built program with this process's environment less the display variables, plus
// `extra`; gives its wait status and what it wrote on stderr. No core file is written.
struct ProgramRun {
  int status = 0;
  std::string err;
};
// The child inherits nothing that names a display, so the program's own no-display check is
// reached unless `extra` sets one.
ProgramRun runProgram(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name is the part before '='. An entry without '=' keeps its whole text, because find
    // gives npos and substr then takes everything.
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") {
      env.push_back(entry);
    }
  }
  // Appended after the filter, so "DISPLAY=" defines the variable with an empty value.
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  // The pointers point into env's strings, which live until the function returns, past the execve.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // A copy, so data() gives the non-const char* that argv needs.
  std::string program = TESSARAN_PROGRAM;
  char* argv[] = {program.data(), nullptr};

  int err[2];
  // O_CLOEXEC closes both pipe ends in the child at exec. Only the dup2'd stderr, which does not
  // inherit the flag, reaches the program.
  if (pipe2(err, O_CLOEXEC) != 0) return {-1, std::strerror(errno)};
  const pid_t pid = fork();
  if (pid < 0) return {-1, std::strerror(errno)};
  if (pid == 0) {
    // A limit of zero means a crash writes no core file.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(err[1], STDERR_FILENO);
    execve(argv[0], argv, envp.data());
    // Reached only if execve fails. _exit leaves the parent's test state and exit handlers
    // untouched in the child.
    _exit(127);
  }
  // Without closing its own write end, the parent's read would never see end of file.
  close(err[1]);
  ProgramRun run;
  char buffer[512];
  // Reads until end of file (0) or an error (-1). Reading before waitpid keeps a child that fills
  // the pipe from blocking for good.
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
    run.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

// Both an absent and an empty DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM must give exactly one
// line and exit status 1.
TEST(ProgramStart, WithNoDisplayItSaysSoInOneLineAndEndsWithStatusOne) {
  const std::string line =
      "tessaran-18: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
      "set)\n";
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}}) {
    SCOPED_TRACE(extra.empty() ? "none set" : "all empty");
    const ProgramRun run = runProgram(extra);
    // False when the program died by a signal, and the captured stderr is printed then.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.err, line);
  }

  // A platform chosen explicitly is the toolkit's to judge, even one that does not exist.
  const ProgramRun chosen = runProgram({"QT_QPA_PLATFORM=no-such-platform"});
  // Naming a platform skips the program's own check, and the toolkit's error mentions the name
  // instead.
  EXPECT_EQ(chosen.err.find("no display"), std::string::npos);
  EXPECT_NE(chosen.err.find("no-such-platform"), std::string::npos) << chosen.err;
}

}  // namespace
