#pragma once

// FrameCommon is a DLL: the shell and every module share one definition of its classes, so
// dynamic_cast holds across modules.
#ifdef FRAMECOMMON_BUILDING
#define FRAMECOMMON_API __declspec(dllexport)
#else
#define FRAMECOMMON_API __declspec(dllimport)
#endif
