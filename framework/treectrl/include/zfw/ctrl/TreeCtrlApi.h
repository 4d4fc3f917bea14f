#pragma once

// ZfwTreeCtrl is a DLL: the control's classes have one definition for every client module.
#ifdef ZFW_TREECTRL_BUILDING
#define ZFW_TREECTRL_API __declspec(dllexport)
#else
#define ZFW_TREECTRL_API __declspec(dllimport)
#endif
