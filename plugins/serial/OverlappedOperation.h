// An OVERLAPPED structure with a manual-reset event of its own, for one kind of transfer on an
// overlapped device. It stays at one address for the life of its port.
#pragma once

#include "WinHandle.h"

namespace CKavrel {

class OverlappedOperation {
public:
    // A new event and a cleared structure; throws "Cannot create Win32 Event".
    void create()
    {
        m_event = createEvent(true);
        m_overlapped = OVERLAPPED{};
        m_overlapped.hEvent = m_event.get();
    }
    void release()
    {
        m_event.reset();
        m_overlapped.hEvent = nullptr;
    }

    OVERLAPPED* get() { return &m_overlapped; }
    HANDLE event() const { return m_event.get(); }

private:
    WinHandle m_event;
    OVERLAPPED m_overlapped{};
};

} // namespace CKavrel
