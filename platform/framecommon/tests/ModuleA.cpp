/*
 * Makes GIT targets and returns them as base pointers, which the caller must take over.
 */
#include "TestModules.h"

FrameCommon::EventTarget* fctestMakeEventTarget(IUnknown* object) { return new FrameCommon::EventTargetGIT(object); }

FrameCommon::CommandTarget* fctestMakeCommandTarget(IUnknown* object)
{
    return new FrameCommon::CommandTargetGIT(object);
}
