// The workspace task panel: the workspace bar's window, kept in step with the shell's events.
#pragma once

#include "FrameCommon/Event.h"
#include "Zfw/Mfc/ControlBar.h"

class AppTaskBar : public Zfw::Mfc::BaseControlBar {
public:
    AppTaskBar();
    ~AppTaskBar() override;

    virtual void onEvent(const ztk::auto_ptr<FrameCommon::Event>& event);
};
