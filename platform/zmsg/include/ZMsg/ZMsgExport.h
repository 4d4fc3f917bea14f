#pragma once

// ZMsg is a DLL: one UID counter and one definition of its classes for every module.
#ifdef ZMSG_BUILDING
#define ZMSG_API __declspec(dllexport)
#else
#define ZMSG_API __declspec(dllimport)
#endif
