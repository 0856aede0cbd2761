// Test entry of the safe-save library: the toolkit's base alone, no tag engine and no
// pictures.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "TestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    FailTestsOnToolkitAsserts();
    return RUN_ALL_TESTS();
}
