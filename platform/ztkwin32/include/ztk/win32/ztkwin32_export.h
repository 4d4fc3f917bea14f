#pragma once

// ZtkWin32 is a DLL: its classes and exceptions have one definition across modules.
#ifdef ZTKWIN32_BUILDING
#define ZTKWIN32_API __declspec(dllexport)
#else
#define ZTKWIN32_API __declspec(dllimport)
#endif
