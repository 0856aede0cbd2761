#pragma once

#include <utility>

#include "core/ProgressUi.h"

// The one guard of the window's entry points (menu items, tools, keys, clicks): none
// runs anything while a long operation runs, since the operation's loop lets the
// toolkit deliver events that would reach the program's data in the middle of it.
// The frame's, the grid's and the panes' command tables run every command through it;
// keys and clicks are bound through Wrap.
class CommandGuard
{
public:
    // Runs `action` unless a long operation runs; whether it ran.
    template <class Action>
    static bool Run(Action&& action)
    {
        if (LongOperation::IsRunning())
            return false;
        std::forward<Action>(action)();
        return true;
    }

    // Runs `action`, which tells whether it did something, unless a long operation
    // runs; false when it did not run.
    template <class Action>
    static bool Try(Action&& action)
    {
        return !LongOperation::IsRunning() && std::forward<Action>(action)();
    }

    // A handler for Bind: `handler` of `owner`, under the guard.
    template <class Owner, class Event>
    static auto Wrap(Owner* owner, void (Owner::*handler)(Event&))
    {
        return [owner, handler](Event& event) { Run([&] { (owner->*handler)(event); }); };
    }
};
