#pragma once

#include <afxext.h>

// The docking kit is one DLL: bar ids, the bar manager and its run-time classes are process-wide.
#ifdef KV_SEC_BUILDING
#define SEC_API __declspec(dllexport)
#else
#define SEC_API __declspec(dllimport)
#endif
