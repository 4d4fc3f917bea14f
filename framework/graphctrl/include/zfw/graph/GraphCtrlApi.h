#pragma once

// ZfwGraphCtrl is a DLL: the control's classes have one definition for every client module.
#ifdef ZFW_GRAPHCTRL_BUILDING
#define ZFW_GRAPHCTRL_API __declspec(dllexport)
#else
#define ZFW_GRAPHCTRL_API __declspec(dllimport)
#endif
