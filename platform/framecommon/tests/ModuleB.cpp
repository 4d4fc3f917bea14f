/*
 * Casts base pointers back to GIT targets, giving null for other target classes; ownership stays
 * with the caller.
 */
#include "TestModules.h"

FrameCommon::EventTargetGIT* fctestAsEventTargetGIT(FrameCommon::EventTarget* target)
{
    return dynamic_cast<FrameCommon::EventTargetGIT*>(target);
}

FrameCommon::CommandTargetGIT* fctestAsCommandTargetGIT(FrameCommon::CommandTarget* target)
{
    return dynamic_cast<FrameCommon::CommandTargetGIT*>(target);
}
