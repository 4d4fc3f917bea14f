/*
 * Switches ZFWMFC_API to export while ZFWMFC_BUILDING is defined, otherwise to import.
 */
#pragma once

#ifdef ZFWMFC_BUILDING
#define ZFWMFC_API __declspec(dllexport)
#else
#define ZFWMFC_API __declspec(dllimport)
#endif
