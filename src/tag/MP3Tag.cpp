/*
 * Flips the present flag only when it differs, then marks the tag modified and changed.
 */
#include "tag/MP3Tag.h"

void MP3Tag::remove()
{
    if (m_present)
    {
        m_present = false;
        m_modified = m_changed = true;
    }
}

void MP3Tag::markPresent()
{
    if (!m_present)
    {
        m_present = true;
        m_modified = m_changed = true;
    }
}
