/*
 * Picks DLL export or import for classes marked ZFW_INLINEEDITORS_API.
 */
#pragma once

#ifdef ZFW_INLINEEDITORS_BUILDING
#define ZFW_INLINEEDITORS_API __declspec(dllexport)
#else
#define ZFW_INLINEEDITORS_API __declspec(dllimport)
#endif
