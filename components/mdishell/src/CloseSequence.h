#pragma once

#include "Zcm/CompMgrImp.h"

namespace Mdx {

// What closing the main window asks of the components, in order: may each close (last loaded
// first), the documents closed, the frame's windows closed, each component shut down (last
// loaded first), the frame's settings saved. A refusal at any step stops the close with the
// frame open; components that were shut down before a refusal are initialised again, so the
// application that stays open is whole.
class CloseSequence {
public:
    // The frame's share of the close.
    class Frame {
    public:
        virtual ~Frame() = default;
        virtual void closeWorksheetWindows() = 0;
        virtual void saveSettings() = 0;
    };

    static constexpr unsigned long NOTIFY_WORKSHEET_DEACTIVATED = 0xCAA1BC41;
    static constexpr unsigned long NOTIFY_WORKSHEET_ACTIVATED = 0xCB21AA45;

    // True when the frame may go.
    static bool run(Zcm::CompMgrImp& components, Frame& frame);

private:
    static bool mayClose(Zcm::CompMgrImp& components);
    static bool closeDocuments(Zcm::CompMgrImp& components);
    static bool shutDown(Zcm::CompMgrImp& components);
    static void broadcast(Zcm::CompMgrImp& components, unsigned long code);
};

} // namespace Mdx
