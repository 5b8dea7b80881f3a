/*
 * Exercises a freshly built Window1 from WindowFixture: which named objects it registers and in
 * what order, which handlers sit on which events, and its fixed size, menu, control placement and
 * launch state. It also checks that lookups may run on a worker thread while control changes may
 * not. The thread test shows that mode thread instances hold their window weakly: after
 * CloseAllWindows and dropping the fixture's pointer, the window is gone and each instance reports
 * a null owner. Layout checks compare against the underlying Qt widgets as well as the platform
 * objects.
 */
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QWidget>
#include <vector>

#include "platform/Exceptions.h"
#include "window/tests/WindowFixture.h"

namespace {

using CreationTest = WindowFixture;

// Order matters: the list is compared position by position with controlNames, and its one-based
// positions are the indices the ownership test expects, for example OriginalChordsThread is 20th.
TEST_F(CreationTest, RegistersTheThirtyFiveObjectsInOrderWithTheirClasses) {
  const std::pair<const char*, const char*> expected[] = {
      {"play", "DesktopButton"},
      {"instrument", "DesktopLabel"},
      {"StaticText1", "DesktopLabel"},
      {"StaticText2", "DesktopLabel"},
      {"NotePlayer2", "DesktopNotePlayer"},
      {"stop", "DesktopButton"},
      {"ChasingArrows1", "DesktopProgressWheel"},
      {"NotePlayer1", "DesktopNotePlayer"},
      {"NotePlayer3", "DesktopNotePlayer"},
      {"OriginalChords", "DesktopRadioButton"},
      {"OriginalMelody", "DesktopRadioButton"},
      {"OriginalDrums", "DesktopRadioButton"},
      {"OneShotChords", "DesktopRadioButton"},
      {"OneShotMelody", "DesktopRadioButton"},
      {"OneShotDrums", "DesktopRadioButton"},
      {"RandomChords", "DesktopRadioButton"},
      {"RandomChordsMelody", "DesktopRadioButton"},
      {"RandomDrums", "DesktopRadioButton"},
      {"Random", "DesktopRadioButton"},
      {"OriginalChordsThread", "OriginalChords"},
      {"OriginalChordsMelodyThread", "OriginalChordsMelody"},
      {"OriginalChordsMelodyDrumThread", "OriginalChordsMelodyDrum"},
      {"OneShotChordsThread", "OneShotChords"},
      {"OneShotChordsMelodyThread", "OneShotChordsMelody"},
      {"OneShotChordsMelodyDrumThread", "OneShotChordsMelodyDrum"},
      {"RandomChordsThread", "RandomChords"},
      {"RandomChordsMelodyThread", "RandomChordsMelody"},
      {"RandomChordMelodyDrumThread", "RandomChordsMelodyDrum"},
      {"AllRandomThread", "AllRandom"},
      {"buildAndLoop", "DesktopRadioButton"},
      {"buildAndLoopRandom", "DesktopRadioButton"},
      {"BuildLoopThread", "BuildLoop"},
      {"BuildLoopRandomThread", "BuildLoopRandom"},
      {"text_play_select", "DesktopSegmentedButton"},
      {"AllRandomThreadOrv", "AllRandom"},
  };
  // ASSERT rather than EXPECT, so a count mismatch stops the test before the loop indexes past the
  // shorter list.
  ASSERT_EQ(window->controlNames().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(window->controlNames()[i], expected[i].first);
    auto object = window->ControlByName(expected[i].first);
    ASSERT_TRUE(object);
    // Compares the registered class name, which for mode threads is the thread class rather than
    // the accessor name.
    EXPECT_EQ(object->classInfo().name(), expected[i].second);
  }
  // A mode button and a thread class share a name; the accessor gives the button.
  EXPECT_EQ(window->RandomChordsMelody()->Caption(), "random melody");
  // An unknown name yields nullptr rather than throwing.
  EXPECT_EQ(window->ControlByName("NoSuchControl"), nullptr);
}

// The window and index a thread instance was given, read through its window-owned form.
struct Owner {
  std::shared_ptr<window::Window1> window;
  // One-based position of the instance in the window's registration order; stays 0 when the cast
  // fails.
  int index = 0;
};
template <class T>
Owner ownerOf(const std::shared_ptr<platform::Object>& object) {
  // Instances are registered as modes::Owned wrappers of the thread class; any other object yields
  // an empty Owner with a null window and index 0.
  auto owned = std::dynamic_pointer_cast<modes::Owned<T, window::Window1>>(object);
  if (!owned) return {};
  return {owned->window(), owned->index()};
}

// Keeps every instance in kept so they outlive the window, then checks that closing all windows
// and dropping the fixture's pointer frees the window and leaves each instance reporting a null
// window.
TEST_F(CreationTest, EachThreadInstanceKnowsItsWindowAndIndexWithoutKeepingTheWindowAlive) {
  const struct {
    const char* name;
    int index;
    Owner (*owner)(const std::shared_ptr<platform::Object>&);
  } instances[] = {
      {"OriginalChordsThread", 20, &ownerOf<modes::OriginalChords>},
      {"OriginalChordsMelodyThread", 21, &ownerOf<modes::OriginalChordsMelody>},
      {"OriginalChordsMelodyDrumThread", 22, &ownerOf<modes::OriginalChordsMelodyDrum>},
      {"OneShotChordsThread", 23, &ownerOf<modes::OneShotChords>},
      {"OneShotChordsMelodyThread", 24, &ownerOf<modes::OneShotChordsMelody>},
      {"OneShotChordsMelodyDrumThread", 25, &ownerOf<modes::OneShotChordsMelodyDrum>},
      {"RandomChordsThread", 26, &ownerOf<modes::RandomChords>},
      {"RandomChordsMelodyThread", 27, &ownerOf<modes::RandomChordsMelody>},
      {"RandomChordMelodyDrumThread", 28, &ownerOf<modes::RandomChordsMelodyDrum>},
      {"AllRandomThread", 29, &ownerOf<modes::AllRandom>},
      {"BuildLoopThread", 32, &ownerOf<modes::BuildLoop>},
      {"BuildLoopRandomThread", 33, &ownerOf<modes::BuildLoopRandom>},
      {"AllRandomThreadOrv", 35, &ownerOf<modes::AllRandom>},
  };
  std::vector<std::shared_ptr<platform::Object>> kept;
  for (const auto& instance : instances) {
    SCOPED_TRACE(instance.name);
    kept.push_back(window->ControlByName(instance.name));
    const Owner owner = instance.owner(kept.back());
    EXPECT_EQ(owner.window, window);
    EXPECT_EQ(owner.index, instance.index);
  }

  window::Window1::CloseAllWindows();
  const std::weak_ptr<window::Window1> closed = window;
  // After this reset, any strong reference an instance held would keep the window alive, so the
  // expired check below shows they hold none.
  window.reset();
  EXPECT_TRUE(closed.expired());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(instances[i].owner(kept[i]).window, nullptr) << instances[i].name;
  }
}

// Tallies handlers by event kind across every registered object. The expected 2 + 12 + 13 + 4 + 1
// equals the total of 32 attached handlers.
TEST_F(CreationTest, AttachesThirtyTwoHandlersOnTheirEvents) {
  namespace ev = platform::events;
  int pressed = 0, valueChanged = 0, run = 0, updates = 0, opening = 0, total = 0;
  for (const auto& name : window->controlNames()) {
    auto object = window->ControlByName(name);
    total += static_cast<int>(object->eventHandlerCount());
    const bool isThread = object->isA(platform::Thread::Class());
    // A Pressed handler on a DesktopButton counts as pressed, and one on any other object counts
    // as a value change; the twelve mode radio buttons supply that count of 12.
    if (object->eventHandler(ev::Pressed)) {
      (object->isA(platform::DesktopButton::Class()) ? pressed : valueChanged)++;
    }
    if (isThread && object->eventHandler(ev::Run)) ++run;
    if (isThread && object->eventHandler(ev::UserInterfaceUpdate)) ++updates;
    if (object->eventHandler(ev::Opening)) ++opening;
  }
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(valueChanged, 12);
  // All 13 thread instances carry a Run handler.
  EXPECT_EQ(run, 13);
  // The four update handlers belong to AllRandomThreadOrv and the three one-shot threads.
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(opening, 1);
  EXPECT_EQ(total, 32);
  // Signatures are stored as text and name the thread class, not the instance.
  EXPECT_EQ(window->AllRandomThreadOrv()->eventHandler(ev::UserInterfaceUpdate)->signature,
            "( AllRandom, Dictionary() )");
  EXPECT_EQ(window->RandomChordMelodyDrumThread()->eventHandler(ev::Run)->signature,
            "( RandomChordsMelodyDrum )");
}

TEST_F(CreationTest, TheWindowIsFixedAtItsSizeWithItsTitleAndNoButtons) {
  EXPECT_EQ(window->Title(), "Tessaran 18");
  EXPECT_EQ(window->content()->size(), QSize(450, 470));
  QWidget* host = window->hostWidget();
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(host->minimumSize(), host->maximumSize());
  EXPECT_FALSE(host->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(host->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(host->windowFlags() & Qt::WindowMaximizeButtonHint);

  // The menu accessors find the menu and its one item; the menu bar shows both texts.
  auto menu = window->FileMenu();
  auto item = window->abouttz();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(item);
  // The menu bar holds only FileMenu and FileMenu holds only abouttz, and both carry the same
  // text.
  EXPECT_EQ(window->MenuBar()->children(), std::vector{menu});
  EXPECT_EQ(menu->children(), std::vector{item});
  EXPECT_EQ(menu->Text(), "About Tessaran 18");
  EXPECT_EQ(item->Text(), "About Tessaran 18");
  // The host widget is cast to QMainWindow to read the menu as Qt shows it.
  const QList<QAction*> menus = static_cast<QMainWindow*>(host)->menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), "About Tessaran 18");
  ASSERT_TRUE(menus[0]->menu());
  const QList<QAction*> items = menus[0]->menu()->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), "About Tessaran 18");
  EXPECT_TRUE(items[0]->shortcut().isEmpty());
}

TEST_F(CreationTest, ControlsStandAtTheirPlacesWithTheirCaptions) {
  struct Place {
    const char* name;
    int left, top, width, height;
    const char* caption;
    std::int64_t tabIndex;
  };
  // Tab indices run from 7 to 18 in list order. RandomChordsMelody is 22 pixels tall where the
  // others are 20, and buildAndLoopRandom, with the longest caption, is 150 wide.
  const Place places[] = {
      {"OriginalChords", 30, 20, 120, 20, "original chords", 7},
      {"OriginalMelody", 160, 20, 120, 20, "original melody", 8},
      {"OriginalDrums", 280, 20, 120, 20, "original drums", 9},
      {"OneShotChords", 30, 60, 120, 20, "one shot chords", 10},
      {"OneShotMelody", 160, 60, 120, 20, "one shot melody", 11},
      {"OneShotDrums", 280, 60, 120, 20, "one shot drums", 12},
      {"RandomChords", 30, 100, 120, 20, "random chords", 13},
      {"RandomChordsMelody", 160, 100, 120, 22, "random melody", 14},
      {"RandomDrums", 280, 100, 120, 20, "random drums", 15},
      {"Random", 160, 140, 120, 20, "random", 16},
      {"buildAndLoop", 30, 140, 120, 20, "build and loop", 17},
      {"buildAndLoopRandom", 280, 140, 150, 20, "build and loop random", 18},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    auto radio = platform::Cast<platform::DesktopRadioButton>(window->ControlByName(p.name));
    EXPECT_EQ(radio->widget()->geometry(), QRect(p.left, p.top, p.width, p.height));
    EXPECT_EQ(radio->Caption(), p.caption);
    EXPECT_EQ(std::get<std::int64_t>(*radio->keptProperty("TabIndex")), p.tabIndex);
    // The caption fits its control in the font it is drawn with.
    auto* button = static_cast<QRadioButton*>(radio->widget());
    // sizeHint is the width Qt wants for the caption in the widget's font, so a caption that
    // outgrows its fixed width fails here.
    EXPECT_LE(button->sizeHint().width(), p.width);
  }
  EXPECT_EQ(window->play()->widget()->geometry(), QRect(190, 210, 70, 20));
  EXPECT_EQ(window->stop()->widget()->geometry(), QRect(190, 324, 70, 20));
  EXPECT_EQ(window->ChasingArrows1()->widget()->geometry(), QRect(208, 260, 34, 34));
  EXPECT_EQ(window->text_play_select()->widget()->geometry(), QRect(170, 406, 110, 24));
  EXPECT_EQ(window->play()->Caption(), "start");
  EXPECT_EQ(window->stop()->Caption(), "stop");
}

TEST_F(CreationTest, InitialStateAtLaunch) {
  // Random starts selected but the selector starts disabled; only Random's value-change handler or
  // the stop handler enables it.
  EXPECT_TRUE(window->Random()->Value());
  EXPECT_TRUE(window->play()->Enabled());
  EXPECT_FALSE(window->stop()->Enabled());
  EXPECT_FALSE(window->ChasingArrows1()->Visible());
  EXPECT_FALSE(window->ChasingArrows1()->animating());
  auto selector = window->text_play_select();
  EXPECT_FALSE(selector->Enabled());
  ASSERT_EQ(selector->SegmentCount(), 2);
  EXPECT_EQ(selector->SegmentAt(0)->Caption, "text");
  EXPECT_EQ(selector->SegmentAt(1)->Caption, "play");
  EXPECT_EQ(selector->SelectedSegmentIndex(), 0);  // set when the selector opened
  for (auto label : {window->instrument(), window->StaticText1(), window->StaticText2()}) {
    EXPECT_EQ(label->Text(), "");
    EXPECT_EQ(label->TextColor().color().red, 0);
    EXPECT_EQ(label->TextColor().color().blue, 0);
  }
  EXPECT_EQ(window->instrument()->TextAlignment(), 2);
  for (auto player : {window->NotePlayer1(), window->NotePlayer2(), window->NotePlayer3()}) {
    EXPECT_EQ(player->Instrument(), 1);
  }
  EXPECT_EQ(window->AllRandomThreadOrv()->Priority(), 5);
  EXPECT_FALSE(window->AllRandomThreadOrv()->isRunning());
}

// Starts a plain platform thread whose Run handler looks objects up and then tries to change a
// control, recording both outcomes in locals it captures by reference.
TEST_F(CreationTest, AccessorsWorkOnAModeThreadButControlsDoNot) {
  bool sameObject = false;
  bool controlThrew = false;
  auto thread = std::make_shared<platform::Thread>();
  platform::RuntimeAddEventHandler(
      *thread, platform::events::Run,
      {"( Thread )", [&](platform::Object&, const platform::DictionaryArray*) {
         // Two lookups of NotePlayer2 return the same pointer, so lookup by name is stable across
         // calls off the main thread.
         sameObject = window->NotePlayer2() == window->NotePlayer2() && window->play() != nullptr;
         try {
           window->play()->setEnabled(false);
         } catch (const platform::ThreadAccessingUIException&) {
           controlThrew = true;
         }
       }});
  thread->Start();
  // The checks below pass only if running the scheduler for zero time has already run the thread's
  // handler.
  platform::Scheduler::instance().runFor(0);
  EXPECT_TRUE(sameObject);
  EXPECT_TRUE(controlThrew);
  // The exception left play enabled, so the refused change had no effect.
  EXPECT_TRUE(window->play()->Enabled());
}

}  // namespace
