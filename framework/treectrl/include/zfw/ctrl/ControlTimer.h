#pragma once

#include <map>

#include "zfw/ctrl/MfcTypes.h"
#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

class IControlTimer {
public:
    virtual bool setTimer(unsigned long milliseconds) = 0;
    // The timer event.
    virtual void onControlTimer() = 0;
    virtual void killTimer() = 0;
    virtual ~IControlTimer() = default;
};

// A timer without a window: a thread timer whose events reach onControlTimer from the message
// loop of the thread that set it. Set, killed and fired on that one thread.
class ZFW_TREECTRL_API controlTimer : public IControlTimer {
public:
    controlTimer() = default;
    controlTimer(const controlTimer& other);
    controlTimer& operator=(const controlTimer& other);
    ~controlTimer() override;

    // Starts (or restarts, under a new id) the timer; false when Windows refuses one.
    bool setTimer(unsigned long milliseconds) override;
    void killTimer() override;

    bool isRunning() const { return m_running; }
    UINT getTimerId() const { return m_timerId; }
    // The object the id fires on, or null.
    static IControlTimer* timerFor(UINT id);

    static void CALLBACK controlTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

private:
    static std::map<UINT, IControlTimer*> ms_ID_PointerMap;

    bool m_running = false;
    UINT m_timerId = 0;
};

} // namespace Zfw::Ctrl
