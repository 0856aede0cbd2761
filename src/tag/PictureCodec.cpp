/*
 * Keeps the installed codec in an atomic pointer and the innermost PictureWaits scope per thread.
 * Each scope links to the one it hides and restores it when it is destroyed.
 */
#include "tag/PictureCodec.h"

#include <atomic>

namespace
{
std::atomic<const PictureCodec*> g_codec{nullptr};
thread_local PictureWaits* t_waits = nullptr;
} // namespace

void PictureCodec::Install(const PictureCodec* codec)
{
    g_codec.store(codec);
}

const PictureCodec* PictureCodec::Installed()
{
    return g_codec.load();
}

PictureWaits::PictureWaits(std::function<bool()> meanwhile) : m_meanwhile(std::move(meanwhile)), m_outer(t_waits)
{
    t_waits = this;
}

PictureWaits::~PictureWaits()
{
    t_waits = m_outer;
}

std::function<bool()> PictureWaits::Meanwhile()
{
    PictureWaits* scope = t_waits;
    if (!scope || !scope->m_meanwhile)
        return {};
    // Once the hook answers false, it is not called again and the scope stays stopped.
    return [scope] {
        if (!scope->m_stopped && !scope->m_meanwhile())
            scope->m_stopped = true;
        return !scope->m_stopped;
    };
}

bool PictureWaits::Stopped()
{
    return t_waits && t_waits->m_stopped;
}
