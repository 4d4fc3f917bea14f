/*
 * Anchors the command classes' destructors here and finds a command target's component by querying
 * the object its GITObject base returns.
 */
#include "FrameCommon/Commands.h"

namespace FrameCommon {

CommandTarget::~CommandTarget() = default;

CommandTargetGIT::CommandTargetGIT(IUnknown* object) : GITObject(object) {}

CommandTargetGIT::~CommandTargetGIT() = default;

IKV_ElectronicComponentPtr CommandTargetGIT::getComponent() const
{
    UnknownPtr object = getObject();
    // An object without the component interface gives a null pointer, as an empty target does.
    return object ? IKV_ElectronicComponentPtr(object) : IKV_ElectronicComponentPtr();
}

CommandTargetProject::~CommandTargetProject() = default;

CommandDescriptor::~CommandDescriptor() = default;

IComponentCommandHandler::~IComponentCommandHandler() = default;

} // namespace FrameCommon
