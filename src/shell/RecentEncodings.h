#pragma once

#include <vector>

// The recently chosen view encodings (view-encoding ids 6194 to 6266), newest first,
// at most three, and which item of the encoding menu shows the current one: "Default"
// (6193) or the recent entry i (6190 + i). Kept for the run only.
class RecentEncodings
{
public:
    static constexpr int kMax = 3;

    struct Choice
    {
        int apply;    // the view-encoding id whose charset is to be used (6193 for the default)
        int checked;  // the menu item that shows it: 6193 or 6190 + i
        bool changed; // the list changed: the menu's recent entries are to be rebuilt
    };

    // The user chose "Default" (6193), a recent entry (6190 to 6192) or an encoding
    // (6194 to 6266). A new encoding goes to the front, pushing out the oldest; one
    // already in the list, or a recent entry, keeps the order.
    Choice choose(int id);

    const std::vector<int>& list() const { return m_list; }

private:
    std::vector<int> m_list;
};
