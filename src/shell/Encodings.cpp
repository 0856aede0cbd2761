/*
 * Maps 73 character-set entries to two runs of menu command ids, one for viewing text and one for
 * converting it, and builds the grouped menus that offer 39 of them. Entry n answers view id
 * ID_Menu_Enc_Min - 1 + n and change id ID_Menu_ChangeEnc_Min - 1 + n, and the lookups here turn
 * an id back into a charset name or caption. ChooseViewEncoding keeps the top of a menu from
 * AppendViewEncodingMenu in step with a RecentEncodings list. EncodingAvailable decides which
 * items are enabled and remembers each converter probe.
 */
#include "shell/Encodings.h"

#include <atomic>
#include <wx/menu.h>

#include "CommandIds.h"
#include "shell/MenuItemInfo.h"
#include "shell/RecentEncodings.h"
#include "tag/CharsetConv.h"
#include "tag/MP3FieldCode.h"

namespace
{
struct Charset
{
    const wchar_t* name;
    const wchar_t* caption;
};

// Entry n of the list is kCharsets[n - 1].
const Charset kCharsets[kEncodingCount] = {
    {L"ISO-8859-1", L"Western European (ISO-8859-1)"}, // 1
    {L"ISO-8859-2", L"Central European (ISO-8859-2)"}, // 2
    {L"ISO-8859-3", L"Southern European(ISO-8859-3)"}, // 3
    {L"ISO-8859-4", L"Baltic (old) (ISO-8859-4)"}, // 4
    {L"ISO-8859-5", L"Cyrillic (ISO-8859-5)"}, // 5
    {L"ISO-8859-6", L"Arabic (ISO-8859-6)"}, // 6
    {L"ISO-8859-7", L"Greek (ISO-8859-7)"}, // 7
    {L"ISO-8859-8", L"Hebrew (ISO-8859-8)"}, // 8
    {L"ISO-8859-9", L"Turkish (ISO-8859-9)"}, // 9
    {L"ISO-8859-10", L"Nordic (ISO-8859-10)"}, // 10
    {L"ISO-8859-11", L"Thai (ISO-8859-11)"}, // 11
    {L"ISO-8859-12", L"Indian (ISO-8859-12)"}, // 12
    {L"ISO-8859-13", L"Baltic (ISO-8859-13)"}, // 13
    {L"ISO-8859-14", L"Celtic (ISO-8859-14)"}, // 14
    {L"ISO-8859-15", L"Western European with Euro (ISO-8859-15)"}, // 15
    {L"KOI8-R", L"Cyrillic (KOI8-R)"}, // 16
    {L"KOI8-U", L"Cyrillic/Ukrainian (KOI8-U)"}, // 17
    {L"CP-866", L"Cyrillic (CP-866)"}, // 18
    {L"WINDOWS-874", L"Thai (Windows-874)"}, // 19
    {L"WINDOWS-932", L"Japanese (Windows-932)"}, // 20
    {L"WINDOWS-936", L"Chinese Simplified (Windows-936)"}, // 21
    {L"WINDOWS-949", L"Korean (Windows-949)"}, // 22
    {L"WINDOWS-950", L"Chinese Traditional (Windows-950)"}, // 23
    {L"WINDOWS-1250", L"Central European (Windows-1250)"}, // 24
    {L"WINDOWS-1251", L"Cyrillic (Windows-1251)"}, // 25
    {L"WINDOWS-1252", L"Western European (Windows-1252)"}, // 26
    {L"WINDOWS-1253", L"Greek (Windows-1253)"}, // 27
    {L"WINDOWS-1254", L"Turkish (Windows-1254)"}, // 28
    {L"WINDOWS-1255", L"Hebrew (Windows-1255)"}, // 29
    {L"WINDOWS-1256", L"Arabic (Windows-1256)"}, // 30
    {L"WINDOWS-1257", L"Baltic (Windows-1257)"}, // 31
    {L"WINDOWS-437", L"Windows/DOS OEM (CP 437)"}, // 32
    {L"MacRoman", L"Western European (MacRoman)"}, // 33
    {L"MacJapanese", L"Japanese (MacJapanese)"}, // 34
    {L"MacChineseTrad", L"Chinese Traditional (MacChineseTrad)"}, // 35
    {L"MacKorean", L"Korean (MacKorean)"}, // 36
    {L"MacArabic", L"Arabic (MacArabic)"}, // 37
    {L"MacHebrew", L"Hebrew (MacHebrew)"}, // 38
    {L"MacGreek", L"Greek (MacGreek)"}, // 39
    {L"MacCyrillic", L"Cyrillic (MacCyrillic)"}, // 40
    {L"MacDevanagari", L"Hindi (MacDevanagari)"}, // 41
    {L"MacGurmukhi", L"Gurmukhi (MacGurmukhi)"}, // 42
    {L"MacGujarati", L"Gujarati (MacGujarati)"}, // 43
    {L"MacOriya", L"Oriya (MacOriya)"}, // 44
    {L"MacBengali", L"Bengali (MacBengali)"}, // 45
    {L"MacTamil", L"Tamil (MacTamil)"}, // 46
    {L"MacTelugu", L"Telugu (MacTelugu)"}, // 47
    {L"MacKannada", L"Kannada (MacKannada)"}, // 48
    {L"MacMalayalam", L"Malayalam (MacMalayalam)"}, // 49
    {L"MacSinhalese", L"Sinhalese (MacSinhalese)"}, // 50
    {L"MacBurmese", L"Burmese (MacBurmese)"}, // 51
    {L"MacKhmer", L"Khmer (MacKhmer)"}, // 52
    {L"MacThai", L"Thai (MacThai)"}, // 53
    {L"MacLaotian", L"Laotian (MacLaotian)"}, // 54
    {L"MacGeorgian", L"Georgian (MacGeorgian)"}, // 55
    {L"MacArmenian", L"Armenian (MacArmenian)"}, // 56
    {L"MacChineseSimp", L"Chinese Simplified (MacChineseSimp)"}, // 57
    {L"MacTibetan", L"Tibetan (MacTibetan)"}, // 58
    {L"MacMongolian", L"Mongolian (MacMongolian)"}, // 59
    {L"MacEthiopic", L"Ethiopic (MacEthiopic)"}, // 60
    {L"MacCentralEurRoman", L"Central European (MacCE)"}, // 61
    {L"MacVietnamese", L"Vietnamese (MacVietnamese)"}, // 62
    {L"MacExtArabic", L"Extended Arabic (MacExtArabic)"}, // 63
    {L"MacTurkish", L"Turkish (MacTurkish)"}, // 64
    {L"MacCroatian", L"Croatian (MacCroatian)"}, // 65
    {L"MacIcelandic", L"Icelandic (MacIcelandic)"}, // 66
    {L"MacRomanian", L"Romanian (MacRomanian)"}, // 67
    {L"MacCeltic", L"Celtic (MacCeltic)"}, // 68
    {L"MacGaelic", L"Gaelic (MacGaelic)"}, // 69
    {L"EUC-JP", L"Japanese (EUC-JP)"}, // 70
    {L"ISO-2022-JP", L"Japanese (ISO-2022-JP)"}, // 71
    {L"BIG5", L"Chinese Traditional (Big5)"}, // 72
    {L"GB2312", L"Chinese Simplified (GB2312)"}, // 73
};

struct EncodingGroup
{
    const wchar_t* caption;
    std::initializer_list<int> entries; // list entries, in menu order
};

// 39 of the 73 entries, grouped by script; the others appear in no menu.
const EncodingGroup kGroups[] = {
    {L"West European", {27, 7, 39, 26, 1, 15, 33, 14, 66, 10, 3, 32}},
    {L"East European", {25, 18, 16, 17, 5, 40, 24, 2, 61, 65, 31, 4, 13}},
    {L"East Asian", {21, 73, 23, 72, 20, 22}},
    {L"Southeastern and Southwestern Asian", {28, 9, 19, 11}},
    {L"Middle Eastern", {30, 6, 29, 8}},
};
} // namespace

wxString EncodingName(int n)
{
    // Entry 0 and anything above 73 give an empty string; the index is n - 1, so n = 1 reads
    // ISO-8859-1.
    return n >= 1 && n <= kEncodingCount ? wxString(kCharsets[n - 1].name) : wxString();
}

wxString EncodingCaption(int n)
{
    return n >= 1 && n <= kEncodingCount ? wxString(kCharsets[n - 1].caption) : wxString();
}

bool EncodingAvailable(int n)
{
    // Tested before the range check, which would reject it.
    if (n == 0)
        return true;
    if (n < 1 || n > kEncodingCount)
        return false;
    // Asking the system opens and closes its converter module (a library load):
    // the answer is kept for the rest of the process. 0 unknown, 1 yes, -1 no.
    static std::atomic<signed char> s_known[kEncodingCount] = {};
    std::atomic<signed char>& known = s_known[n - 1];
    // Relaxed order is enough for a flag that carries nothing else: two threads reaching an
    // unknown entry together may both probe, and each stores a result for the same name.
    if (known.load(std::memory_order_relaxed) == 0)
        known.store(MakeCharsetConv(EncodingName(n)) ? 1 : -1, std::memory_order_relaxed);
    return known.load(std::memory_order_relaxed) > 0;
}

wxString GetEncoding(int id)
{
    wxASSERT_MSG((id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max) || id == ID_Menu_Enc_Default,
                 wxS("id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max || id == ID_Menu_Enc_Default"));
    // Offset from ID_Menu_Enc_Default, not from ID_Menu_Enc_Min: Default gives entry 0 and so an
    // empty name, and while Default sits just before ID_Menu_Enc_Min, ID_Menu_Enc_Min + 4 gives
    // entry 5, ISO-8859-5.
    return EncodingName(id - ID_Menu_Enc_Default);
}

wxString GetEncodingDescription(int id)
{
    wxASSERT_MSG((id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max) || id == ID_Menu_Enc_Default,
                 wxS("id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max || id == ID_Menu_Enc_Default"));
    // Repeats the asserted range so that a build with assertions off answers an outside id with an
    // empty string instead of looking it up.
    if (id == ID_Menu_Enc_Default || (id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max))
        return GetMenuItemInfo(id).label;
    return wxString();
}

wxString GetChangeEncoding(int id)
{
    wxASSERT_MSG(id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max,
                 wxS("id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max"));
    // Subtracting one less than the first id makes ID_Menu_ChangeEnc_Min entry 1;
    // ID_Menu_ChangeEnc_Min + 24 gives entry 25, WINDOWS-1251.
    return EncodingName(id - (ID_Menu_ChangeEnc_Min - 1));
}

namespace
{
// The five group menus of entry ids `firstId - 1 + n`, each appended to `menu`. An
// entry the system cannot convert is shown disabled: choosing it would apply nothing.
void AppendEncodingGroups(wxMenu* menu, int firstId)
{
    for (const EncodingGroup& group : kGroups)
    {
        auto* sub = new wxMenu;
        // Every build sets each item's state, so the first build probes all 39 entries and later
        // builds use the cached answers.
        for (int n : group.entries)
            AppendMenuItem(sub, firstId - 1 + n)->Enable(EncodingAvailable(n));
        // The submenu passes to `menu`, which deletes it along with itself.
        menu->Append(wxID_ANY, group.caption, sub);
    }
}
} // namespace

wxMenu* AppendViewEncodingMenu()
{
    auto* menu = new wxMenu;
    AppendDefaultEncodingItem(menu)->Check(true);
    // ChooseViewEncoding later rebuilds the items above this separator: Default and the recent
    // entries.
    menu->AppendSeparator();
    AppendEncodingGroups(menu, ID_Menu_Enc_Min);
    return menu;
}

wxMenu* AppendChangeEncodingMenu()
{
    auto* menu = new wxMenu;
    AppendEncodingGroups(menu, ID_Menu_ChangeEnc_Min);
    return menu;
}

std::vector<int> MenuEncodingEntries()
{
    std::vector<int> entries;
    // Concatenates the groups in table order; no entry appears in two groups, so the result holds
    // 39 distinct entries.
    for (const EncodingGroup& group : kGroups)
        entries.insert(entries.end(), group.entries.begin(), group.entries.end());
    return entries;
}

std::vector<std::pair<int, wxString>> EncodingItemLabels()
{
    std::vector<std::pair<int, wxString>> items;
    // Both runs cover all 73 entries, the 34 no menu shows included, giving 146 pairs before
    // Default is added.
    for (int first : {int(ID_Menu_Enc_Min), int(ID_Menu_ChangeEnc_Min)})
        for (int n = 1; n <= kEncodingCount; ++n)
            items.emplace_back(first - 1 + n, EncodingCaption(n));
    items.emplace_back(ID_Menu_Enc_Default, wxS("Default"));
    return items;
}

bool IsViewEncodingCommand(int id)
{
    return id >= ID_Menu_Enc_Recent1 && id <= ID_Menu_Enc_Max;
}

int ChooseViewEncoding(wxMenu* menu, RecentEncodings& recent, int id)
{
    // Clears every check above the separator first, so whatever RecentEncodings marks next is the
    // only checked item there. FindChildItem looks only at this menu's own items, not into the
    // group submenus, and the loop takes the recent ids to run up to ID_Menu_Enc_Default.
    for (int entry = ID_Menu_Enc_Recent1; entry <= ID_Menu_Enc_Default; ++entry)
        if (wxMenuItem* item = menu->FindChildItem(entry))
            item->Check(false);

    const RecentEncodings::Choice choice = recent.choose(id);
    // When the recent list changed, the items are destroyed and reinserted rather than relabelled,
    // since the number of recent items may differ; Default returns to position 0 and recent entry
    // i goes to position i + 1, ahead of the separator.
    if (choice.changed)
    {
        for (int entry = ID_Menu_Enc_Recent1; entry <= ID_Menu_Enc_Default; ++entry)
            if (menu->FindChildItem(entry))
                menu->Destroy(entry);
        menu->InsertCheckItem(0, ID_Menu_Enc_Default, GetEncodingDescription(ID_Menu_Enc_Default));
        const std::vector<int>& list = recent.list();
        // The list holds view-encoding ids, so each label is that id's caption.
        for (size_t i = 0; i < list.size(); ++i)
            menu->InsertCheckItem(i + 1, ID_Menu_Enc_Recent1 + static_cast<int>(i), GetEncodingDescription(list[i]));
    }
    // Only the menu's direct items can be found, so choice.checked must name Default or a recent
    // id; otherwise the assertion fires and nothing is checked.
    wxMenuItem* item = menu->FindChildItem(choice.checked);
    wxASSERT_MSG(item && item->IsCheckable(), wxS("item && item->IsCheckable()"));
    if (item && item->IsCheckable())
        item->Check(true);
    return choice.apply;
}

void FollowTagModeInEncodingItem(wxMenuItem* item, int tagMode)
{
    if (!item || (tagMode != CommonTag && tagMode != Id3v1Tag && tagMode != Id3v2Tag))
        return;
    item->Enable(tagMode != CommonTag);
    item->SetItemLabel(tagMode == Id3v2Tag ? wxS("Change &Charset") : wxS("Change &Encoding"));
}
