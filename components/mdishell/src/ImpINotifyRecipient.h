#pragma once

#include "Zcm/Interfaces.h"

namespace Mdx {

// Interface 6: the shell answers the control-bar and title notifications.
class ImpINotifyRecipient : public Zcm::INotifyRecipient {
public:
    static constexpr unsigned long NOTIFY_CREATE_CONTROL_BARS = 0x00210045;
    static constexpr unsigned long NOTIFY_TITLE_REBUILD = 0xB9624654;
    // The order of the application's name among the title parts.
    static constexpr unsigned long kAppNameTitleOrder = 200;

    // True for the two codes above (the title rebuild adds the application name when the
    // application logo gives one), false for any other.
    bool notify(unsigned long code, const char* argument) override;

private:
    void addApplicationName();
};

} // namespace Mdx
