/*
 * Marks a class as exported while this library is built, imported elsewhere.
 */
#pragma once

#ifdef ZFWMFCWNDAPP_BUILDING
#define ZFWMFCWNDAPP_API __declspec(dllexport)
#else
#define ZFWMFCWNDAPP_API __declspec(dllimport)
#endif
