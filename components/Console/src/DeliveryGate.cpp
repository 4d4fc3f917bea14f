/*
 * Counts the calls inside the gate under a lock and lets close wait for the count to reach zero
 * while sent messages are still handled.
 */
#include "DeliveryGate.h"

#include <windows.h>

#include "ztk/single_lock.h"

namespace Console {

void waitHandlingSentMessages(HANDLE event)
{
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken != WAIT_OBJECT_0 + 1)
            return;
        MSG message;
        // Peeking dispatches pending sent messages; PM_NOREMOVE leaves posted ones queued.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

DeliveryGate::DeliveryGate() : m_left(false, false) {}

bool DeliveryGate::enter()
{
    const ztk::single_lock guard(m_lock, true);
    if (!m_open)
        return false;
    ++m_inside;
    return true;
}

void DeliveryGate::leave()
{
    {
        const ztk::single_lock guard(m_lock, true);
        --m_inside;
    }
    m_left.set();
}

void DeliveryGate::close()
{
    for (;;) {
        {
            const ztk::single_lock guard(m_lock, true);
            m_open = false;
            if (m_inside == 0)
                return;
        }
        // Waits outside the lock, or leave could not lower the count; the loop then checks the
        // count again.
        waitHandlingSentMessages(m_left.get_handle());
    }
}

} // namespace Console
