#include <gtest/gtest.h>

#include "platform/threads/Thread.h"

TEST(SchedulerTest, placeholder) { SUCCEED(); }
