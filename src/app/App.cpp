/*
 * Defines the application class, which handles no application events and adds only the About
 * action, along with the text that action shows and an accessor for the application object. The
 * text is a fixed list of lines joined with the platform's line ending. The accessor casts
 * whatever object was registered with DesktopApplication::SetAppObject, which Startup does in
 * NewAppInstance.
 */
#include "app/App.h"

#include <array>

#include "platform/Object.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MsgBox.h"

namespace app {

// Named "App", based on DesktopApplication, with no properties of its own.
const platform::ClassInfo& App::Class() {
  static const platform::ClassInfo info("App", &platform::DesktopApplication::Class(), {});
  return info;
}

bool App::IsEventImplemented(const std::string&) const {
  return false;  // App handles none of the application's events
}

std::string AboutMessage() {
  // The array's size must equal the number of strings: more fails to compile, and fewer leaves
  // trailing null entries that the join below would append.
  static constexpr std::array<const char*, 26> lines = {
      "Tessaran 18",
      "",
      "Tessaran 18 is based on Lindrel, an earlier piece of mine whose melodic material was all "
      "drawn by chance, note by note, from three pitches fixed for each chord.",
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
      "Tessaran 18 \u00a9 the composer",
      "tessaran.example",
      "tessaran.example",
      "",
      "Thanks for listening to this tessaran.",
      "If you enjoyed it and would like to make a donation of 49p (\u00a30.49) then please visit",
      "tessaran.example/tzweb/tzpayment.html",
      "Thank you."};
  // The first line is taken alone and each later one is preceded by a line ending, so there is no
  // trailing ending and empty entries become blank lines: A, "", B gives A, ending, ending, B.
  std::string text = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    text += platform::EndOfLine();
    text += lines[i];
  }
  return text;
}

// Shows the joined text through MsgBox.
bool App::_abouttz_Action() {
  platform::MsgBox(AboutMessage());
  return false;
}

namespace implicit {
// Startup's menu handler setup calls this, so it must come after NewAppInstance has registered the
// object.
std::shared_ptr<app::App> App() {
  return platform::Cast<app::App>(platform::DesktopApplication::GetAppObject());
}
}  // namespace implicit

}  // namespace app
