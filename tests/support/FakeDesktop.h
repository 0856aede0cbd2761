#pragma once

#include <vector>

#include <wx/string.h>

#include "core/CurrentFile.h"
#include "core/TextClipboard.h"

// Records the programs started instead of starting them, while it lives.
struct RecordedStarts
{
    std::vector<std::vector<wxString>> calls;
    bool result = true;
    RecordedStarts()
    {
        SetProcessStarter([this](const std::vector<wxString>& argv) {
            calls.push_back(argv);
            return result;
        });
    }
    ~RecordedStarts() { SetProcessStarter(nullptr); }
    RecordedStarts(const RecordedStarts&) = delete;
    RecordedStarts& operator=(const RecordedStarts&) = delete;
};

// Keeps the texts put on the clipboard, while it lives.
struct FakeClipboard : TextClipboard
{
    FakeClipboard() { Install(this); }
    ~FakeClipboard() override { Uninstall(this); }
    bool setText(const wxString& text) override
    {
        texts.push_back(text);
        return true;
    }
    std::vector<wxString> texts;
};
