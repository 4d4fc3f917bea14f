/*
 * Makes ZFWSTINGRAY_API export when ZFWSTINGRAY_BUILDING is defined and import otherwise.
 */
#pragma once

#ifdef ZFWSTINGRAY_BUILDING
#define ZFWSTINGRAY_API __declspec(dllexport)
#else
#define ZFWSTINGRAY_API __declspec(dllimport)
#endif
