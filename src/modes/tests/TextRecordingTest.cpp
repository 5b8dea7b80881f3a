#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "modes/TextRecording.h"

// The text recording is looked for once; whatever that finds is what every caller gets.
namespace {

namespace fs = std::filesystem;
namespace recording = modes::x_tessaran_18_with_text;

const char* const FileName = "tessaran_18_with_text.mp3";

class TextRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (std::string("modes-recording-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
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
  } cases[] = {
      {"no folder", [](const fs::path& folder) { fs::remove_all(folder); }},
      {"no file", [](const fs::path&) {}},
      {"not an MP3",
       [](const fs::path& folder) { std::ofstream(folder / FileName) << "plain words, no audio"; }},
      {"empty file", [](const fs::path& folder) { std::ofstream(folder / FileName).flush(); }},
      {"a folder of that name",
       [](const fs::path& folder) { fs::create_directory(folder / FileName); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    c.prepare(folder_);
    lookups_ = 0;
    recording::ResetForTesting([this]() -> std::shared_ptr<platform::FolderItem> {
      ++lookups_;
      if (!fs::exists(folder_)) return nullptr;
      return std::make_shared<platform::FolderItem>(folder_);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(recording::tessaran_18_with_text(), nullptr);
    ::testing::internal::GetCapturedStderr();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    putRealRecording();
    EXPECT_EQ(recording::tessaran_18_with_text(), nullptr) << "the file arrived too late";
    EXPECT_EQ(lookups_, 1);
  }
}

TEST_F(TextRecording, TheBuiltResourcesFolderHoldsTheRecording) {
  recording::ResetForTesting();
  const auto sound = recording::tessaran_18_with_text();
  ASSERT_NE(sound, nullptr) << "build the resources target";
  EXPECT_FALSE(sound->IsPlaying());
}

}  // namespace
