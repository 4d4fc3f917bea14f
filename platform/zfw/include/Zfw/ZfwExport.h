#pragma once

// Zfw is a DLL: one id table, one definition of its classes for every module.
#ifdef ZFW_BUILDING
#define ZFW_API __declspec(dllexport)
#else
#define ZFW_API __declspec(dllimport)
#endif
