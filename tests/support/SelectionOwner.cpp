/*
 * Runs a selection server in a child process and reads its progress from a SelectionServerState in
 * shared memory, made before the child starts so that the counters the child updates are seen
 * here. When that memory cannot be made, no child is started and every query answers false or
 * zero.
 */
#include "SelectionOwner.h"

#include "ChildProcess.h"
#include "Screenshot.h"
#include "SelectionServer.h"

#include <csignal>

SelectionOwner::SelectionOwner(const char* selection, int64_t bytes, char fill)
    : SelectionOwner(selection, bytes, fill, OwnerManner::Honest)
{
}

SelectionOwner::SelectionOwner(const char* selection, int64_t bytes, char fill, OwnerManner manner, int dripMs)
    : m_shared(NewSharedSelectionState())
{
    if (!m_shared)
        return;
    SelectionServerState* shared = m_shared;
    const std::string name = selection;
    // The lambda captures a std::string copy of the selection name and the state pointer by value,
    // so the child does not depend on the caller's `selection` buffer.
    m_child = std::make_unique<ChildProcess>(
        [=] { return ServeSelection(name.c_str(), bytes, fill, shared, manner, dripMs); });
}

void SelectionOwner::kill()
{
    if (m_child && m_child->started())
    {
        ::kill(m_child->pid(), SIGKILL);
        // The wait is bounded, scaled like the other waits, so a child that does not end cannot
        // hang the test.
        m_child->wait(ScaledBound(kWaitBound));
    }
}

SelectionOwner::~SelectionOwner()
{
    // The child is released before the shared state is unmapped.
    m_child.reset();
    FreeSharedSelectionState(m_shared);
}

bool SelectionOwner::waitOwning() const
{
    // SettleUntil runs the program's events while it waits, so the program's own handling of the
    // ownership change proceeds meanwhile.
    return m_shared && m_child && m_child->started() && SettleUntil([this] { return m_shared->owning.load() != 0; });
}

int64_t SelectionOwner::bytesSent() const
{
    return m_shared ? m_shared->sent.load() : 0;
}

int SelectionOwner::requests() const
{
    return m_shared ? m_shared->requests.load() : 0;
}
