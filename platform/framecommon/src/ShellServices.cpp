/*
 * Passes each exception's message and its class's own code to the kcl base, and anchors the
 * destructors of the two shell interfaces.
 */
#include "FrameCommon/AppSettings.h"
#include "FrameCommon/Exceptions.h"
#include "FrameCommon/Project.h"

namespace FrameCommon {

ECommand::ECommand(const _bstr_t& message) : kcl::Exception(message, Code) {}

ECommand::~ECommand() = default;

EProject::EProject(const _bstr_t& message) : kcl::Exception(message, Code) {}

EProject::~EProject() = default;

IAppSettings::~IAppSettings() = default;

IProject::~IProject() = default;

} // namespace FrameCommon
