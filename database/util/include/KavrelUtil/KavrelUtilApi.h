// What the library exports, and what its clients import.
#pragma once

#if defined(KAVRELUTIL_BUILDING)
#define KAVRELUTIL_API __declspec(dllexport)
#else
#define KAVRELUTIL_API __declspec(dllimport)
#endif
