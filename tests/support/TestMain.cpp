// Test entry without any display: initialises the toolkit's base, registers the
// image handlers and turns every failed toolkit assertion into a test failure.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "tag/ImageHandlers.h"

namespace
{
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                          << " " << msg.utf8_str();
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxSetAssertHandler(FailOnAssert);
    RegisterImageHandlers();
    return RUN_ALL_TESTS();
}
