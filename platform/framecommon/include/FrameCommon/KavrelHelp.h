#pragma once

#include <unknwn.h>

#include "Zcm/Interface.h"
#include "kcl/GIT_Ptr.h"

namespace FrameCommon {

// Interface 0xA11A80E3, served by the register help component: its help bar.
class IKavrelHelp : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0xA11A80E3;
    ~IKavrelHelp() override = default;

    // The page of the database object, or the default (news) page for an empty pointer; nothing
    // while the bar does not exist.
    virtual void showHelp(kcl::GIT_Ptr<IUnknown> object) = 0;
    virtual void showHelpBar(bool show) = 0;
    virtual bool isHelpBarVisible() = 0;
};

} // namespace FrameCommon
