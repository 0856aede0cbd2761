/*
 * Checks that the PNG resource save16.png loads into a valid image.
 */
#include <gtest/gtest.h>
#include "shell/Resources.h"
TEST(Resources, Placeholder) { EXPECT_TRUE(LoadPngResource(wxS("save16.png")).IsOk()); }
