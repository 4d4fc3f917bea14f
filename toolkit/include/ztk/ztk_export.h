#pragma once

// Ztk is a DLL: its classes, exceptions included, must share one definition across modules.
#ifdef ZTK_BUILDING
#define ZTK_API __declspec(dllexport)
#else
#define ZTK_API __declspec(dllimport)
#endif
