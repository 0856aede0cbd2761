#pragma once

#include <vector>

// The recently chosen view encodings (view-encoding ids), newest first,
// at most three, and which item of the encoding menu shows the current one: "Default"
// or the recent entry i (the i-th recent id). Kept for the run only.
class RecentEncodings
{
public:
    static constexpr int kMax = 3;

    struct Choice
    {
        int apply;    // the view-encoding id whose charset is to be used (the default item's)
        int checked;  // the menu item that shows it: the default item or a recent entry
        bool changed; // the list changed: the menu's recent entries are to be rebuilt
    };

    // The user chose "Default", a recent entry or an encoding. A new encoding goes to
    // the front, pushing out the oldest; one already in the list, or a recent entry,
    // keeps the order.
    Choice choose(int id);

    const std::vector<int>& list() const { return m_list; }

private:
    std::vector<int> m_list;
};
