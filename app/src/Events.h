// The shell's events: the notifier that delivers them to every component (interface
// 0xA557F529) and the shell's own handler (interface 0xAC05BA77), which hands them to the
// workspace task panel.
#pragma once

#include "FrameCommon/Event.h"

class ImpIEventNotifier : public FrameCommon::IEventNotifier {
public:
    // Synchronously, to the factories from the last registered to the first, so the modules see
    // an event before the shell's own handler. A handler that throws does not keep the event
    // from the others: once all had it, the first exception goes on to the caller.
    void fireEvent(ztk::auto_ptr<FrameCommon::Event> event) override;
};

class ImpIEventHandler : public FrameCommon::IEventHandler {
public:
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override;
};
