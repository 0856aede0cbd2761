#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <wx/gdicmn.h>

#include "shell/Pane.h"

class wxWindow;

// One pane of the main window as its frame declares it: the docking manager builds,
// shows, toggles and checks the panes from these records.
struct PaneRecord
{
    enum Dock
    {
        Centre,
        Left,
        Right,
    };

    const wchar_t* name = L"";     // PaneNames.h; the saved layout knows the pane by it
    int menuId = 0;                // the View item that shows and hides it; 0 for none
    Dock dock = Centre;
    int layer = 0;                 // on its side, from the centre outwards
    int position = 0;              // within its dock, from the top
    bool floating = false;         // at the first start
    bool hidden = false;           // at the first start
    int minWidth = -1;             // -1: the toolkit's default
    const wchar_t* caption = L"";  // empty for the centre: no caption bar
    const wchar_t* image = L"";    // the caption's icon
    // Makes the pane's object, which builds its window with the frame as parent.
    std::function<std::unique_ptr<Pane>(wxWindow* frame)> factory;

    // A record written as a labelled chain:
    // PaneRecord::Docked(name, item, Right, 3, caption, image).hides().madeBy(...).
    static PaneRecord Docked(const wchar_t* name, int menuId, Dock dock, int layer, const wchar_t* caption,
                             const wchar_t* image)
    {
        PaneRecord pane;
        pane.name = name;
        pane.menuId = menuId;
        pane.dock = dock;
        pane.layer = layer;
        pane.caption = caption;
        pane.image = image;
        return pane;
    }
    static PaneRecord Central(const wchar_t* name)
    {
        PaneRecord pane;
        pane.name = name;
        return pane;
    }
    PaneRecord& atLeast(int width)
    {
        minWidth = width;
        return *this;
    }
    // In the dock of the panes of its side and layer, below those of lower positions.
    PaneRecord& below(int place)
    {
        position = place;
        return *this;
    }
    PaneRecord& floats()
    {
        floating = true;
        return *this;
    }
    PaneRecord& hides()
    {
        hidden = true;
        return *this;
    }
    PaneRecord& madeBy(std::function<std::unique_ptr<Pane>(wxWindow* frame)> make)
    {
        factory = std::move(make);
        return *this;
    }
};
