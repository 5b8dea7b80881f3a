/*
 * Assembles each object's property records from shared blocks (placement, font and a kind-specific
 * tail) with the constexpr join, then encodes every array with encode. The records namespace keeps
 * the arrays, and byte strings of the same names sit directly in window::lists, where the creation
 * code reads them as lists::play and so on. Record order is the serialized order. The record count
 * is part of each builder's return type, so adding a record means changing that count and the
 * counts of every builder that joins it.
 */
#pragma once

// The initial properties of the window and of every object on it, as serialized property
// lists. Each list is produced at compile time from the records written out below.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/PropertyList.h"

namespace window::lists {

using platform::PropertyRecord;
using namespace platform::plist;

// Marks a control that is no member of a control array: the smallest 32-bit integer.
inline constexpr std::int64_t kNoArray = -2147483648LL;

// The position, size and tab index of one visible control, with the name that opens its list.
struct Place {
  std::string_view name;
  std::int64_t left, top, width, height, tabIndex;
};

// Only the left and top locks vary; right and bottom are written false for every control that uses
// placed.
struct Locks {
  bool left = false, top = false;
};

// A 450 by 470 window that cannot be resized and has no close, maximize, minimize or full-screen
// button.
constexpr std::array<PropertyRecord, 17> windowRecords() {
  return {Int("Width", 450),
          Int("Height", 470),
          Int("MinimumWidth", 64),
          Int("MinimumHeight", 64),
          Int("MaximumWidth", 32000),
          Int("MaximumHeight", 32000),
          Enum("Type", 9),
          Str("Title", "Tessaran 18"),
          Bool("HasCloseButton", false),
          Bool("HasMaximizeButton", false),
          Bool("HasMinimizeButton", false),
          Bool("HasFullScreenButton", false),
          Bool("Resizeable", false),
          Bool("FullScreen", false),
          Enum("DefaultLocation", 0),
          Bool("Visible", true),
          Bool("HasBackgroundColor", false)};
}

// Copies a and then b into one array of A + B records; the default-filled array is overwritten in
// full.
template <std::size_t A, std::size_t B>
constexpr std::array<PropertyRecord, A + B> join(const std::array<PropertyRecord, A>& a,
                                                 const std::array<PropertyRecord, B>& b) {
  std::array<PropertyRecord, A + B> out{};
  for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
  return out;
}

// The records every visible control list opens with, up to TabStop.
constexpr std::array<PropertyRecord, 13> placed(Place p, Locks locks, bool tabStop) {
  return {Str("Name", p.name),          Int("Index", kNoArray),
          Int("Left", p.left),          Int("Top", p.top),
          Int("Width", p.width),        Int("Height", p.height),
          Bool("LockLeft", locks.left), Bool("LockTop", locks.top),
          Bool("LockRight", false),     Bool("LockBottom", false),
          Int("TabIndex", p.tabIndex),  Int("TabPanelIndex", 0),
          Bool("TabStop", tabStop)};
}

// Buttons, labels and radio buttons: the records above and AllowAutoDeactivate.
constexpr std::array<PropertyRecord, 14> placedText(Place p, Locks locks = {}) {
  // 13 placed records plus AllowAutoDeactivate makes 14.
  return join(placed(p, locks, true), std::array{Bool("AllowAutoDeactivate", true)});
}

// The font of buttons and radio buttons, in their order.
constexpr std::array<PropertyRecord, 6> font() {
  return {Str("FontName", "System"), Single("FontSize", 12.0f), ByteEnum("FontUnit", 0),
          Bool("Bold", false),       Bool("Italic", false),     Bool("Underline", false)};
}

// 29 records: 14 placed records, 8 button records, the 6 font records and InitialParent.
constexpr std::array<PropertyRecord, 29> pushButton(Place p, std::string_view caption,
                                                    bool enabled) {
  return join(join(placedText(p), std::array{Enum("MacButtonStyle", 0), Bool("Cancel", false),
                                             Str("Caption", caption), Bool("Default", false),
                                             Bool("Enabled", enabled), Str("Tooltip", ""),
                                             Bool("Transparent", true), Bool("Visible", true)}),
              join(font(), std::array{Str("InitialParent", "")}));
}

// The label writes its font records in its own order inside a 15-record tail, so it does not use
// font(); 14 + 15 = 29.
constexpr std::array<PropertyRecord, 29> label(Place p, std::int64_t alignment) {
  return join(placedText(p),
              std::array{Bool("Enabled", true), Str("Tooltip", ""), Bool("Multiline", false),
                         Bool("Selectable", false), Enum("TextAlignment", alignment),
                         Bool("Transparent", true), Str("Text", ""), Bool("Visible", true),
                         Bool("Bold", false), Bool("Italic", false), Str("FontName", "System"),
                         Bool("Underline", false), Single("FontSize", 12.0f),
                         ByteEnum("FontUnit", 0), Str("InitialParent", "")});
}

// A note player has no place: 7 records, with instrument 1.
constexpr std::array<PropertyRecord, 7> notePlayer(std::string_view name) {
  return {Int("Index", kNoArray), Int("Instrument", 1),       Str("Name", name),
          Int("_mIndex", 0),      Str("_mInitialParent", ""), Str("_mName", ""),
          Int("_mPanelIndex", 0)};
}

// The wheel writes all 24 records itself, in its own order, without placed(); it starts invisible
// and locks no side.
constexpr std::array<PropertyRecord, 24> progressWheel(Place p) {
  return {Int("PanelIndex", 0),        Int("_mIndex", 0),         Str("_mInitialParent", ""),
          Str("_mName", ""),           Int("_mPanelIndex", 0),    Bool("AllowAutoDeactivate", true),
          Bool("Transparent", false),  Str("Name", p.name),       Int("Index", kNoArray),
          Int("Left", p.left),         Int("Top", p.top),         Int("Width", p.width),
          Int("Height", p.height),     Bool("LockLeft", false),   Bool("LockTop", false),
          Bool("LockRight", false),    Bool("LockBottom", false), Int("TabPanelIndex", 0),
          Int("TabIndex", p.tabIndex), Str("InitialParent", ""),  Bool("Visible", false),
          Str("Tooltip", ""),          Bool("Enabled", true),     Bool("AllowTabStop", true)};
}

constexpr std::array<PropertyRecord, 27> radioButton(Place p, std::string_view caption, bool value,
                                                     Locks locks = {}) {
  // 14 + 5 + 6 + 2 = 27 records; Value comes after the font and before InitialParent.
  return join(join(placedText(p, locks),
                   std::array{Str("Caption", caption), Bool("Enabled", true), Str("Tooltip", ""),
                              Bool("Transparent", true), Bool("Visible", true)}),
              join(font(), std::array{Bool("Value", value), Str("InitialParent", "")}));
}

// One list applied to every thread object.
constexpr std::array<PropertyRecord, 4> threadRecords() {
  return {Enum("Type", 0), Str("DebugIdentifier", ""), Int("Priority", 5), Int("StackSize", 0)};
}

// 13 + 6 = 19 records; the selector locks left and top, is no tab stop and starts disabled.
constexpr std::array<PropertyRecord, 19> segmentedButton(Place p) {
  return join(
      placed(p, {true, true}, false),
      std::array{Bool("Enabled", false), Enum("MacButtonStyle", 7), Enum("SelectionStyle", 0),
                 Str("Tooltip", ""), Bool("Transparent", false), Bool("Visible", true)});
}

// The records of every list, in creation order.
namespace records {
inline constexpr auto Window1 = windowRecords();
// Place fields in order are name, left, top, width, height and tab index: play sits at 190, 210,
// is 70 by 20 and has tab index 0.
inline constexpr auto play = pushButton({"play", 190, 210, 70, 20, 0}, "start", true);
inline constexpr auto instrument = label({"instrument", 20, 208, 69, 20, 1}, 2);
inline constexpr auto StaticText1 = label({"StaticText1", 87, 246, 39, 20, 3}, 0);
inline constexpr auto StaticText2 = label({"StaticText2", 231, 246, 35, 20, 4}, 0);
inline constexpr auto NotePlayer2 = notePlayer("NotePlayer2");
// Starts disabled, at the same left as play and further down.
inline constexpr auto stop = pushButton({"stop", 190, 324, 70, 20, 5}, "stop", false);
inline constexpr auto ChasingArrows1 = progressWheel({"ChasingArrows1", 208, 260, 34, 34, 6});
inline constexpr auto NotePlayer1 = notePlayer("NotePlayer1");
inline constexpr auto NotePlayer3 = notePlayer("NotePlayer3");
// Of the radio buttons, only OriginalChords locks both left and top, and RandomChords locks top
// only.
inline constexpr auto OriginalChords =
    radioButton({"OriginalChords", 30, 20, 120, 20, 7}, "original chords", false, {true, true});
inline constexpr auto OriginalMelody =
    radioButton({"OriginalMelody", 160, 20, 120, 20, 8}, "original melody", false);
inline constexpr auto OriginalDrums =
    radioButton({"OriginalDrums", 280, 20, 120, 20, 9}, "original drums", false);
inline constexpr auto OneShotChords =
    radioButton({"OneShotChords", 30, 60, 120, 20, 10}, "one shot chords", false);
inline constexpr auto OneShotMelody =
    radioButton({"OneShotMelody", 160, 60, 120, 20, 11}, "one shot melody", false);
inline constexpr auto OneShotDrums =
    radioButton({"OneShotDrums", 280, 60, 120, 20, 12}, "one shot drums", false);
inline constexpr auto RandomChords =
    radioButton({"RandomChords", 30, 100, 120, 20, 13}, "random chords", false, {false, true});
inline constexpr auto RandomChordsMelody =
    radioButton({"RandomChordsMelody", 160, 100, 120, 22, 14}, "random melody", false);
inline constexpr auto RandomDrums =
    radioButton({"RandomDrums", 280, 100, 120, 20, 15}, "random drums", false);
// The one radio button that starts selected.
inline constexpr auto Random = radioButton({"Random", 160, 140, 120, 20, 16}, "random", true);
// Shared by all 13 thread objects.
inline constexpr auto Thread = threadRecords();
inline constexpr auto buildAndLoop =
    radioButton({"buildAndLoop", 30, 140, 120, 20, 17}, "build and loop", false);
inline constexpr auto buildAndLoopRandom =
    radioButton({"buildAndLoopRandom", 280, 140, 150, 20, 18}, "build and loop random", false);
inline constexpr auto text_play_select =
    segmentedButton({"text_play_select", 170, 406, 110, 24, 19});
}  // namespace records

// The byte strings.
inline constexpr auto Window1 = encode<records::Window1>();
// Each byte string is encoded from the records array of the same name, passed as a template
// argument.
inline constexpr auto play = encode<records::play>();
inline constexpr auto instrument = encode<records::instrument>();
inline constexpr auto StaticText1 = encode<records::StaticText1>();
inline constexpr auto StaticText2 = encode<records::StaticText2>();
inline constexpr auto NotePlayer2 = encode<records::NotePlayer2>();
inline constexpr auto stop = encode<records::stop>();
inline constexpr auto ChasingArrows1 = encode<records::ChasingArrows1>();
inline constexpr auto NotePlayer1 = encode<records::NotePlayer1>();
inline constexpr auto NotePlayer3 = encode<records::NotePlayer3>();
inline constexpr auto OriginalChords = encode<records::OriginalChords>();
inline constexpr auto OriginalMelody = encode<records::OriginalMelody>();
inline constexpr auto OriginalDrums = encode<records::OriginalDrums>();
inline constexpr auto OneShotChords = encode<records::OneShotChords>();
inline constexpr auto OneShotMelody = encode<records::OneShotMelody>();
inline constexpr auto OneShotDrums = encode<records::OneShotDrums>();
inline constexpr auto RandomChords = encode<records::RandomChords>();
inline constexpr auto RandomChordsMelody = encode<records::RandomChordsMelody>();
inline constexpr auto RandomDrums = encode<records::RandomDrums>();
inline constexpr auto Random = encode<records::Random>();
inline constexpr auto Thread = encode<records::Thread>();
inline constexpr auto buildAndLoop = encode<records::buildAndLoop>();
inline constexpr auto buildAndLoopRandom = encode<records::buildAndLoopRandom>();
inline constexpr auto text_play_select = encode<records::text_play_select>();

}  // namespace window::lists
