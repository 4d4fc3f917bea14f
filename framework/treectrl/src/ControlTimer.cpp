/*
 * Brings system timer callbacks, which carry only an id, back to objects. setTimer starts a timer
 * and files the object under its id in a static map; controlTimerProc looks the id up there and
 * calls onControlTimer.
 */
#include "zfw/ctrl/ControlTimer.h"

namespace Zfw::Ctrl {

std::map<UINT, IControlTimer*> controlTimer::ms_ID_PointerMap;

controlTimer::controlTimer(const controlTimer& other) : m_running(other.m_running), m_timerId(other.m_timerId) {}

controlTimer& controlTimer::operator=(const controlTimer& other)
{
    if (this != &other) {
        // A timer of its own would stay in the map, pointing at this object after it is gone.
        if (m_running && m_timerId != other.m_timerId)
            killTimer();
        m_running = other.m_running;
        m_timerId = other.m_timerId;
    }
    return *this;
}

controlTimer::~controlTimer() { killTimer(); }

bool controlTimer::setTimer(unsigned long milliseconds)
{
    if (m_running)
        killTimer();
    // Without a window, SetTimer ignores the id passed in and returns a new one, so the map entry
    // can only be made after the call.
    UINT id = static_cast<UINT>(::SetTimer(nullptr, 0, milliseconds, &controlTimer::controlTimerProc));
    if (!id)
        return false;
    m_timerId = id;
    ms_ID_PointerMap[id] = this;
    m_running = true;
    return true;
}

void controlTimer::killTimer()
{
    if (!m_running)
        return;
    // A timer message already queued can still be dispatched after KillTimer; with the entry gone,
    // timerFor returns null and nothing is called.
    ms_ID_PointerMap.erase(m_timerId);
    ::KillTimer(nullptr, m_timerId);
    m_running = false;
}

IControlTimer* controlTimer::timerFor(UINT id)
{
    auto found = ms_ID_PointerMap.find(id);
    return found == ms_ID_PointerMap.end() ? nullptr : found->second;
}

void CALLBACK controlTimer::controlTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    if (IControlTimer* timer = timerFor(static_cast<UINT>(id)))
        timer->onControlTimer();
}

} // namespace Zfw::Ctrl
