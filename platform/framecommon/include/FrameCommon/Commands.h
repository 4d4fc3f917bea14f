#pragma once

#include <windows.h>
#include <comdef.h>

#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Event.h"
#include "FrameCommon/FrameCommonExport.h"
#include "Zcm/Interface.h"
#include "kcl/GIT_Ptr.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace FrameCommon {

// What commands are asked for; a command handler tells the kinds apart by class.
class FRAMECOMMON_API CommandTarget : public ztk::ref_obj {
public:
    ~CommandTarget() override;
};

// An electronic component kept in the process's global interface table, readable on any thread.
class FRAMECOMMON_API CommandTargetGIT : public CommandTarget, public GITObject {
public:
    explicit CommandTargetGIT(IUnknown* object);
    ~CommandTargetGIT() override;

    // The object as a component for the calling apartment; null when it is none.
    IKV_ElectronicComponentPtr getComponent() const;
};

// The project as a whole.
class FRAMECOMMON_API CommandTargetProject : public CommandTarget {
public:
    ~CommandTargetProject() override;
};

// One command a component offers for a target; made by the component modules.
class FRAMECOMMON_API CommandDescriptor : public ztk::ref_obj {
public:
    static constexpr int KindView = 1;
    static constexpr int KindDatabaseScript = 2;

    ~CommandDescriptor() override;

    // The command's identifier.
    virtual ztk::string getId() const = 0;
    virtual int getKind() const = 0;
    // Shown in the task panel and as its tooltip.
    virtual ztk::string getText() const = 0;
    // A 16x16 icon, or null; the descriptor keeps it.
    virtual HICON getIcon() const = 0;
};

using CommandDescriptors = std::vector<ztk::auto_ptr<CommandDescriptor>>;

// Interface 0x4301A721, served by the component modules.
class FRAMECOMMON_API IComponentCommandHandler : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0x4301A721;
    ~IComponentCommandHandler() override;

    // Fills the list with the commands for the target.
    virtual void listCommands(ztk::auto_ptr<CommandTarget> target, CommandDescriptors& commands) = 0;
    // True when this component ran the command.
    virtual bool executeCommand(ztk::auto_ptr<CommandDescriptor> descriptor) = 0;
};

} // namespace FrameCommon
