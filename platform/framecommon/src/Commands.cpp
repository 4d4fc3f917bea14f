#include "FrameCommon/Commands.h"

namespace FrameCommon {

CommandTarget::~CommandTarget() = default;

CommandTargetGIT::CommandTargetGIT(IUnknown* object) : m_object(object) {}

CommandTargetGIT::~CommandTargetGIT() = default;

UnknownPtr CommandTargetGIT::getObject() const { return UnknownPtr(m_object.get(), false); }

IKV_ElectronicComponentPtr CommandTargetGIT::getComponent() const
{
    UnknownPtr object = getObject();
    return object ? IKV_ElectronicComponentPtr(object) : IKV_ElectronicComponentPtr();
}

CommandTargetProject::~CommandTargetProject() = default;

CommandDescriptor::~CommandDescriptor() = default;

IComponentCommandHandler::~IComponentCommandHandler() = default;

} // namespace FrameCommon
