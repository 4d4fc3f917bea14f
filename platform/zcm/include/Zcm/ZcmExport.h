#pragma once

// Zcm is a DLL: one component manager, one definition of its classes for every module.
#ifdef ZCM_BUILDING
#define ZCM_API __declspec(dllexport)
#else
#define ZCM_API __declspec(dllimport)
#endif
