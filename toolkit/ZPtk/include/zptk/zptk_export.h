#pragma once

// ZPtk is a DLL: its classes and the one string cache are shared by every module that uses it.
#ifdef ZPTK_BUILDING
#define ZPTK_API __declspec(dllexport)
#else
#define ZPTK_API __declspec(dllimport)
#endif
