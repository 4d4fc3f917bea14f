// What the Controls library exports, and what its clients import.
#pragma once

#if defined(KAVRELCTRLS_BUILDING)
#define KAVRELCTRLS_API __declspec(dllexport)
#else
#define KAVRELCTRLS_API __declspec(dllimport)
#endif
