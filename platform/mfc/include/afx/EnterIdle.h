#pragma once

// WM_ENTERIDLE in a window's message map: the owner of a modal dialog or a menu hears that its
// loop waits for input (the modal loop sends it to the dialog's parent). Handler:
// afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho); the default answer is Default().
#include <afx/WndMessageMap.h>

inline constexpr UINT_PTR AfxSig_vwW = AfxSig_bb + 1; // void (UINT, CWnd*)

#define ON_WM_ENTERIDLE() AFX_WM_ENTRY(WM_ENTERIDLE, AfxSig_vwW, void (CWnd::*)(UINT, CWnd*), OnEnterIdle)
