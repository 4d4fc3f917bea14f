// A gate for the command worker's calls into its console view: calls pass until the gate is
// closed, and closing waits for those under way. The closer is the GUI thread, and a call under
// way may be a message sent to one of its windows, so it handles the messages sent to it while
// it waits.
#pragma once

#include "ztk/crit_sect.h"
#include "ztk/event.h"

#include <windows.h>

namespace Console {

// Waits for the event while the messages sent to the calling thread are handled.
void waitHandlingSentMessages(HANDLE event);

class DeliveryGate {
public:
    DeliveryGate();
    DeliveryGate(const DeliveryGate&) = delete;
    DeliveryGate& operator=(const DeliveryGate&) = delete;

    // False, letting nothing in, once the gate is closed.
    bool enter();
    void leave();
    // Lets nothing in from now on; returns once everything let in has left.
    void close();

private:
    ztk::crit_sect m_lock;
    bool m_open = true;
    int m_inside = 0;
    ztk::event m_left;
};

// Holds a pass through the gate for its scope.
class GatePass {
public:
    explicit GatePass(DeliveryGate& gate) : m_gate(gate), m_entered(gate.enter()) {}
    ~GatePass()
    {
        if (m_entered)
            m_gate.leave();
    }
    GatePass(const GatePass&) = delete;
    GatePass& operator=(const GatePass&) = delete;

    explicit operator bool() const { return m_entered; }

private:
    DeliveryGate& m_gate;
    bool m_entered;
};

} // namespace Console
