/*
 * Maps a menu choice of view encoding to the encoding to apply and the menu item to check, while
 * keeping a newest-first list of at most three ids.
 */
#include "shell/RecentEncodings.h"

#include <algorithm>
#include <wx/debug.h>

#include "CommandIds.h"

RecentEncodings::Choice RecentEncodings::choose(int id)
{
    if (id >= ID_Menu_Enc_Recent1 && id <= ID_Menu_Enc_Recent3)
    {
        // The recent entries have consecutive ids, so the offset from the first one is the list
        // index.
        const size_t i = static_cast<size_t>(id - ID_Menu_Enc_Recent1);
        wxASSERT_MSG(i < m_list.size(), wxS("m_encViewRecent.size()"));
        if (i < m_list.size())
            return {m_list[i], id, false};
        return {ID_Menu_Enc_Default, ID_Menu_Enc_Default, false};
    }
    // Any id outside the encoding range, the default item included, applies the default.
    if (id < ID_Menu_Enc_Min || id > ID_Menu_Enc_Max)
    {
        wxASSERT_MSG(id == ID_Menu_Enc_Default, wxS("id >= ID_Menu_Enc_Min && id <= ID_Menu_Enc_Max"));
        return {ID_Menu_Enc_Default, ID_Menu_Enc_Default, false};
    }
    const auto found = std::find(m_list.begin(), m_list.end(), id);
    if (found != m_list.end())
        return {id, ID_Menu_Enc_Recent1 + static_cast<int>(found - m_list.begin()), false};
    if (m_list.size() == kMax)
        m_list.pop_back();
    m_list.insert(m_list.begin(), id);
    return {id, ID_Menu_Enc_Recent1, true};
}
