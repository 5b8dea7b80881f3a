/*
 * Checks FolderItem against real and made-up paths. Child refuses any name that would leave the
 * folder or name the folder itself. Exists asks the file system each time it is called.
 * ResourcesFolderFor finds a share folder beside the executable's bin folder, and only once that
 * folder exists. The resources folder of the build tree opens a mono recording of a plausible
 * length.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AudioTestSupport.h"
#include "platform/audio/FolderItem.h"
#include "platform/audio/Sound.h"

using audio_test::TempFolder;
using platform::FolderItem;

namespace {

TEST(FolderItemTest, ChildStaysInsideTheFolder) {
  const FolderItem folder("/some/folder");
  // Empty and dot-only names, parent references, slashes anywhere (a trailing one too) and
  // absolute paths all give nullptr.
  for (const char* name : {"", ".", "..", "a/b", "/etc/passwd", "../x", "x/", "x/.."}) {
    EXPECT_EQ(folder.Child(name), nullptr) << '"' << name << '"';
  }
  const auto child = folder.Child("tessaran_18_with_text.mp3");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->path(), "/some/folder/tessaran_18_with_text.mp3");
  // A name that only begins with two dots is an ordinary file name, so it is accepted.
  EXPECT_NE(folder.Child("..hidden"), nullptr);
}

TEST(FolderItemTest, ExistsFollowsTheFileSystem) {
  TempFolder temp;
  const FolderItem folder(temp.path());
  EXPECT_TRUE(folder.Exists());
  // Child gives an item even for a file that is not there yet; the same name reads true once the
  // file is written below.
  EXPECT_FALSE(folder.Child("later.mp3")->Exists());
  std::ofstream(temp.path() / "later.mp3") << "x";
  EXPECT_TRUE(folder.Child("later.mp3")->Exists());
  // A missing file opens as nullptr rather than throwing.
  EXPECT_EQ(folder.Child("nothing.mp3")->OpenAsSound(), nullptr);
}

TEST(FolderItemTest, ResourcesFolderIsBesideTheExecutablesFolder) {
  TempFolder prefix;
  std::filesystem::create_directories(prefix.path() / "bin");
  const auto executable = prefix.path() / "bin" / "tessaran-18";
  // Without share/<name> there is no folder at all: nullptr, not a path to a missing directory.
  EXPECT_EQ(platform::ResourcesFolderFor(executable), nullptr);

  std::filesystem::create_directories(prefix.path() / "share" / "tessaran-18");
  const auto folder = platform::ResourcesFolderFor(executable);
  ASSERT_NE(folder, nullptr);
  // equivalent compares the folders themselves, not how their paths are spelled.
  EXPECT_TRUE(std::filesystem::equivalent(folder->path(), prefix.path() / "share" / "tessaran-18"));
}

// The build tree mirrors the installed layout, with the text recording in place.
TEST(FolderItemTest, TheTextRecordingOpensFromTheResourcesFolder) {
  const auto folder = platform::GetApplicationBundleResources();
  ASSERT_NE(folder, nullptr);
  const auto sound = folder->Child("tessaran_18_with_text.mp3")->OpenAsSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->channels(), 1);
  // Frames over the output rate give seconds; the 45 to 90 s range only shows the whole recording
  // was decoded at that rate.
  const double seconds = static_cast<double>(sound->frames()) / platform::audio::kOutputRate;
  EXPECT_GT(seconds, 45);
  EXPECT_LT(seconds, 90);
}

}  // namespace
