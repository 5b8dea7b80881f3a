#include <gtest/gtest.h>

#include "platform/PropertyList.h"

TEST(PropertyListTest, placeholder) { SUCCEED(); }
