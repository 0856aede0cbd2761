#pragma once

// The names of the main window's panes: the docking manager knows them by these, the
// saved layout ("/Main/amPerspective") stores them, and a pane that has a window of
// its own carries its name as the window name too.
namespace PaneName
{
constexpr const wchar_t* FilesTable = L"FilesTable";
constexpr const wchar_t* Folders = L"Folders";
constexpr const wchar_t* Processor = L"Processor";
constexpr const wchar_t* PatternsPrompt = L"Patterns prompt";
constexpr const wchar_t* TagWindow2 = L"Tag window 2";
constexpr const wchar_t* TagWindow3 = L"Tag window 3";
constexpr const wchar_t* TagWindow4 = L"Tag window 4";
} // namespace PaneName
