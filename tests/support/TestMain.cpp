// Test entry without any display: initialises the toolkit's base, registers the
// image handlers and turns every failed toolkit assertion into a test failure.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "TestSupport.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    FailTestsOnToolkitAsserts();
    RegisterImageHandlers();
    PictureDecoder::SetProgram(LV_PICTURE_DECODER);
    const int result = RUN_ALL_TESTS();
    PictureDecoder::Destroy();
    return result;
}
