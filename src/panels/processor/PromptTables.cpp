/*
 * Defines the five tables and the rules for which tables and rows a prompt shows. PromptHasTable
 * removes File from file-name prompts. PromptOffersTable also limits ID3v1 mode to Main and File.
 * PromptRows filters rows by the kind of prompt and pads each page to kSlots. PromptTableByWord
 * turns a stored settings word back into an index, but only when PromptOffersTable accepts that
 * table.
 */
#include "panels/processor/PromptTables.h"

// clang-format off
const PromptTable kPromptTables[PromptTableCount] = {
    {L"&Main", L"main", {
        {L"Table row", L"%#", L"%#"},
        {L"Title", L"%T  or  %title%", L"%T"},
        {L"Artist", L"%A  or  %artist%", L"%A"},
        {L"Album", L"%L  or  %album%", L"%L"},
        {L"Year", L"%Y  or  %year%", L"%Y"},
        {L"Genre", L"%G  or  %genre%", L"%G"},
        {L"Track", L"%R  or  %track%", L"%R"},
        {L"Comment", L"%C  or  %comment%", L"%C"},
        {L"Filename", L"%F  or  %filename%", L"%F"},
        {L"Directory", L"%D  or  %dir%", L"%D"},
        {L"Skip", L"%_    (Skip part of filename)", L"%_"},
    }},
    {L"&File", L"file", {
        {L"Mode", L"%mode%", L"%mode%"},
        {L"Duration", L"%dr%    or  %duration%", L"%dr%"},
        {L"Bitrate", L"%br%    or  %bitrate%", L"%br%"},
        {L"Frequency", L"%freq%  or  %frequency%", L"%freq%"},
        {L"File size", L"%fs%    or  %filesize%", L"%fs%"},
        {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""},
    }},
    {L"&Extra", L"extra", {
        {L"Band", L"%band%", L"%band%"},
        {L"Writer", L"%writer%", L"%writer%"},
        {L"Conductor", L"%conductor%", L"%conductor%"},
        {L"Original writer", L"%ow%  or  %orig_writer%", L"%ow%"},
        {L"Content group", L"%cg%  or  %content_group%", L"%cg%"},
        {L"Subtitle", L"%st%  or  %subtitle%", L"%st%"},
        {L"Composer", L"%co%  or  %composer%", L"%co%"},
        {L"Original artist", L"%oa%  or  %orig_artist%", L"%oa%"},
        {L"Original album", L"%ol%  or  %orig_album%", L"%ol%"},
        {L"Original year", L"%oy%  or  %orig_year%", L"%oy%"},
        {L"Remixed by", L"%rb%  or  %remixed_by%", L"%rb%"},
    }},
    {L"M&ore", L"more", {
        {L"BPM", L"%bpm%", L"%bpm%"},
        {L"Publisher", L"%publisher%", L"%publisher%"},
        {L"Copyright", L"%copyright%", L"%copyright%"},
        {L"File owner", L"%file_owner%", L"%file_owner%"},
        {L"Encoded by", L"%eb%  or  %encoded_by%", L"%eb%"},
        {L"Original filename", L"%of%  or  %orig_filename%", L"%of%"},
        {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""},
    }},
    {L"We&b", L"web", {
        {L"Audio file", L"%web_file%", L"%web_file%"},
        {L" Artist", L"%web_artist%", L"%web_artist%"},
        {L"Audio source", L"%web_source%", L"%web_source%"},
        {L"Commercial info", L"%web_com%", L"%web_com%"},
        {L"Copyright info", L"%web_copyright%", L"%web_copyright%"},
        {L" Publisher", L"%web_publisher%", L"%web_publisher%"},
        {L"Payment", L"%web_payment%", L"%web_payment%"},
        {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""}, {L"", L"", L""},
    }},
};
// clang-format on

bool PromptHasTable(int table, bool forFilenames)
{
    // The range check lets callers pass any int; out-of-range values give false.
    return table >= 0 && table < PromptTableCount && !(forFilenames && table == PromptFile);
}

bool PromptOffersTable(int table, bool forFilenames, TagMode mode)
{
    if (!PromptHasTable(table, forFilenames))
        return false;
    // For example, Extra in ID3v1 mode gives false, while Main gives true in every mode.
    return mode != Id3v1Tag || table == PromptMain || table == PromptFile;
}

std::vector<PromptEntry> PromptRows(int table, bool forFilenames)
{
    std::vector<PromptEntry> rows;
    // An out-of-range table gives an empty vector that is not padded.
    if (table < 0 || table >= PromptTableCount)
        return rows;
    for (const PromptEntry& slot : kPromptTables[table].slots)
    {
        const wxString caption(slot.caption);
        // Rows are chosen by their caption text, so changing a caption in the tables changes who
        // sees that row. Main for file-name prompts drops three rows, leaving eight; for other
        // prompts it drops only Skip, leaving ten.
        const bool fileOnly = caption == wxS("Filename") || caption == wxS("Directory") || caption == wxS("Table row");
        if (forFilenames ? fileOnly : caption == wxS("Skip"))
            continue;
        rows.push_back(slot);
    }
    // Padding brings every page back to eleven: eight rows get three empty ones and ten rows get
    // one.
    while (rows.size() < static_cast<size_t>(PromptTable::kSlots))
        rows.push_back(PromptEntry{L"", L"", L""});
    return rows;
}

int PromptTableByWord(const wxString& word, bool forFilenames, TagMode mode)
{
    for (int table = 0; table < PromptTableCount; ++table)
        if (word == kPromptTables[table].word)
            return PromptOffersTable(table, forFilenames, mode) ? table : -1;
    return -1;
}
