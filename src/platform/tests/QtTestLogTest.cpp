#include <gtest/gtest.h>

#include <QtGlobal>

// The Qt test entry point silences the offscreen platform's size-hint notice, and only that.
TEST(QtTestLog, OnlyTheOffscreenSizeHintNoticeIsSilenced) {
  ::testing::internal::CaptureStderr();
  qWarning("This plugin does not support propagateSizeHints()");
  qWarning("This plugin does not support propagateSizeHints() either");
  qCritical("something went wrong");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "This plugin does not support propagateSizeHints() either\nsomething went wrong\n");
}
