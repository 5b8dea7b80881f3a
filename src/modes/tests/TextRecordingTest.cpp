/*
 * Checks the cached loader of the text recording. Each test gets its own temporary folder and
 * points the loader at it through ResetForTesting, with a lookup that counts its calls. The first
 * accessor call does the lookup and the load; later calls return that same result, a sound or
 * null, without looking or printing again, even once the file appears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "modes/TextRecording.h"

// The text recording is looked for once; whatever that finds is what every caller gets.
namespace {

namespace fs = std::filesystem;
namespace recording = modes::x_tessaran_18_with_text;

const char* const FileName = "tessaran_18_with_text.mp3";

class TextRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the folder name keeps tests from sharing files.
    folder_ = fs::temp_directory_path() /
              (std::string("modes-recording-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Restores the default lookup before the folder is removed.
    recording::ResetForTesting();
    fs::remove_all(folder_);
  }

  // Loads from the test's folder from now on, counting the lookups.
  void loadFromFolder() {
    recording::ResetForTesting([this] {
      ++lookups_;
      return std::make_shared<platform::FolderItem>(folder_);
    });
  }
  void putRealRecording() {
    // Copies the recording from the source tree's resources directory under TESSARAN_SOURCE_DIR.
    fs::copy_file(fs::path(TESSARAN_SOURCE_DIR) / "resources" / FileName, folder_ / FileName);
  }

  fs::path folder_;
  int lookups_ = 0;
};

TEST_F(TextRecording, LoadsOnceAndHandsOutTheSameSound) {
  putRealRecording();
  loadFromFolder();
  const auto first = recording::tessaran_18_with_text();
  ASSERT_NE(first, nullptr);
  EXPECT_GT(first->frames(), 0);
  EXPECT_EQ(recording::tessaran_18_with_text(), first);
  EXPECT_EQ(lookups_, 1);
}

TEST_F(TextRecording, AMissingFolderFileOrUnreadableFileGivesNoSoundAndIsNeverRetried) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    // The reason the one line gives; nullptr with no folder, which is the folder lookup's
    // to report, not the accessor's.
    const char* reason;
  } cases[] = {
      {"no folder", [](const fs::path& folder) { fs::remove_all(folder); }, nullptr},
      {"no file", [](const fs::path&) {}, "no such file"},
      {"not an MP3",
       [](const fs::path& folder) { std::ofstream(folder / FileName) << "plain words, no audio"; },
       "no MPEG audio in the file"},
      {"empty file", [](const fs::path& folder) { std::ofstream(folder / FileName).flush(); },
       "no MPEG audio in the file"},
      {"a folder of that name",
       [](const fs::path& folder) { fs::create_directory(folder / FileName); },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder that its own prepare step then alters.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    c.prepare(folder_);
    lookups_ = 0;
    recording::ResetForTesting([this]() -> std::shared_ptr<platform::FolderItem> {
      ++lookups_;
      // The lookup gives no folder once the folder is gone, as in the "no folder" case.
      if (!fs::exists(folder_)) return nullptr;
      return std::make_shared<platform::FolderItem>(folder_);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(recording::tessaran_18_with_text(), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The full path and the reason on one line; nothing is expected when there is no folder.
    const std::string expected = c.reason
                                     ? "tessaran-18: cannot open the sound \"" +
                                           (folder_ / FileName).string() + "\": " + c.reason + "\n"
                                     : "";
    EXPECT_EQ(said, expected);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // A readable recording arrives after the failed load; the cached null must still come back
    // with no new message and no new lookup.
    putRealRecording();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(recording::tessaran_18_with_text(), nullptr) << "the file arrived too late";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "said again";
    EXPECT_EQ(lookups_, 1);
  }
}

TEST_F(TextRecording, TheBuiltResourcesFolderHoldsTheRecording) {
  // No override: the default lookup of the built resources folder.
  recording::ResetForTesting();
  const auto sound = recording::tessaran_18_with_text();
  ASSERT_NE(sound, nullptr) << "build the resources target";
  EXPECT_FALSE(sound->IsPlaying());
}

}  // namespace
