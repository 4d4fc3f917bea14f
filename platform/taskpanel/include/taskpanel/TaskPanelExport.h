#pragma once

// One DLL: the panel's window class and the kit's run-time classes are process-wide.
#ifdef KV_XTP_BUILDING
#define KV_XTP_API __declspec(dllexport)
#else
#define KV_XTP_API __declspec(dllimport)
#endif
