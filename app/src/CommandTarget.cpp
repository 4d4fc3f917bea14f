#include "CommandTarget.h"

namespace {

CommandTarget g_commandTarget;

} // namespace

BEGIN_MESSAGE_MAP(CommandTarget, CCmdTarget)
END_MESSAGE_MAP()

CommandTarget::CommandTarget() = default;

CommandTarget::~CommandTarget() = default;

CommandTarget& CommandTarget::instance()
{
    return g_commandTarget;
}
