// Two test modules: A makes the GIT targets, B casts what it is given. The casts hold across
// modules only because the classes live in FrameCommon.dll.
#pragma once

#include "FrameCommon/Commands.h"
#include "FrameCommon/Event.h"

#ifdef FCTEST_MODULE_A
#define FCTEST_A_API __declspec(dllexport)
#else
#define FCTEST_A_API __declspec(dllimport)
#endif
#ifdef FCTEST_MODULE_B
#define FCTEST_B_API __declspec(dllexport)
#else
#define FCTEST_B_API __declspec(dllimport)
#endif

// Module A: new targets, owned by nobody yet.
FCTEST_A_API FrameCommon::EventTarget* fctestMakeEventTarget(IUnknown* object);
FCTEST_A_API FrameCommon::CommandTarget* fctestMakeCommandTarget(IUnknown* object);

// Module B: the target as the GIT class, or null.
FCTEST_B_API FrameCommon::EventTargetGIT* fctestAsEventTargetGIT(FrameCommon::EventTarget* target);
FCTEST_B_API FrameCommon::CommandTargetGIT* fctestAsCommandTargetGIT(FrameCommon::CommandTarget* target);
