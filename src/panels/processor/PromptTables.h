#pragma once

#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

// The reference card of the pattern language: five tables of eleven slots, each slot
// a field caption, what the row shows and what a click on it inserts. An empty
// caption marks an empty slot.
struct PromptEntry
{
    const wchar_t* caption;
    const wchar_t* display;
    const wchar_t* inserted;
};

struct PromptTable
{
    static constexpr int kSlots = 11;
    const wchar_t* tab;  // the tab button's label
    const wchar_t* word; // the table's name in the settings
    PromptEntry slots[kSlots];
};

enum PromptTableIndex
{
    PromptMain = 0,
    PromptFile = 1,
    PromptExtra = 2,
    PromptMore = 3,
    PromptWeb = 4,
    PromptTableCount = 5,
};

extern const PromptTable kPromptTables[PromptTableCount];

// Whether a prompt has the table at all: file-name prompts (patterns matched against
// file names) have no "&File" tab.
bool PromptHasTable(int table, bool forFilenames);
// Whether the table's tab is offered in a tag mode: ID3v1 has only the "&Main" and
// "&File" fields.
bool PromptOffersTable(int table, bool forFilenames, TagMode mode);
// The rows a page shows, in table order: file-name prompts leave out "Table row",
// "Filename" and "Directory", the others "Skip"; empty slots stay, and empty rows
// are added up to eleven, so every page has the same height.
std::vector<PromptEntry> PromptRows(int table, bool forFilenames);
// The table a stored word names (case-sensitive), -1 for none. In ID3v1 mode only the
// tables offered there count.
int PromptTableByWord(const wxString& word, bool forFilenames, TagMode mode);
