/*
 * Builds message-map entries that join a window message to a handler of fixed name and record how
 * its parameters are to be unpacked. An entry pairs the message number with a signature value and
 * a member-pointer type, and the class whose map holds it supplies the handler under the name the
 * macro spells out. When the message arrives, CWnd::OnWndMsg goes by the signature to turn wParam
 * and lParam into typed arguments. Signature, pointer type and handler declaration thus describe
 * one function three times and have to change together.
 */
#pragma once

#include <afx/Wnd.h>

// Window-message signatures of the ON_WM_* entries (CWnd::OnWndMsg cracks the parameters).
enum AfxWndSig : UINT_PTR
{
    // Numbering continues from AfxSig_wnd one by one, so a value inserted in the middle shifts
    // those after it, and modules that exchange message maps must then be rebuilt together.
    AfxSig_vv = AfxSig_wnd,  // void ()
    AfxSig_is,               // int (LPCREATESTRUCT)
    // WM_SIZE packs the client width into the low word of lParam and the height into the high
    // word: 0x01E00280 means 640 by 480.
    AfxSig_vwii,             // void (UINT, int, int)            OnSize
    // The two words of WM_MOVE are signed: a low word of 0xFFF6 is x = -10, as happens on a
    // monitor left of the primary one.
    AfxSig_vii,              // void (int, int)                  OnMove
    AfxSig_bD,               // BOOL (CDC*)                      OnEraseBkgnd
    AfxSig_bWww,             // BOOL (CWnd*, UINT, UINT)         OnSetCursor
    AfxSig_iWww,             // int (CWnd*, UINT, UINT)          OnMouseActivate
    // The timer id keeps pointer width, since SetTimer accepts ids that do not fit a UINT on
    // 64-bit Windows.
    AfxSig_vt,               // void (UINT_PTR)                  OnTimer
    // wParam holds the key or character code; the low word of lParam is the repeat count and the
    // high word the flags.
    AfxSig_vwww,             // void (UINT, UINT, UINT)          keys and characters
    // Client mouse messages carry MK_* flags and client coordinates; the non-client ones carry a
    // hit-test code and screen coordinates in the same places.
    AfxSig_vwp,              // void (UINT, CPoint)              mouse, non-client mouse
    // The wheel distance is signed, 120 per notch and negative towards the user, hence short. The
    // point is in screen coordinates, unlike that of the button messages.
    AfxSig_bwsp,             // BOOL (UINT, short, CPoint)       OnMouseWheel
    // Windows sends a null control handle when the window's own scroll bar moves, so a handler
    // must expect a null pScrollBar.
    AfxSig_vwwx,             // void (UINT, UINT, CScrollBar*)   OnHScroll, OnVScroll
    // The focus messages carry the other window in wParam but WM_CAPTURECHANGED carries it in
    // lParam, so the signature alone does not tell where the handle is.
    AfxSig_vW,               // void (CWnd*)                     focus, capture
    // A menu asked for from the keyboard arrives with the point (-1, -1), which is no real
    // position.
    AfxSig_vWp,              // void (CWnd*, CPoint)             OnContextMenu
    AfxSig_wv,               // UINT ()                          OnGetDlgCode
    AfxSig_hDWw,             // HBRUSH (CDC*, CWnd*, UINT)       OnCtlColor
    // The CWnd argument of the unreflected form is missing because the control that receives the
    // reflected message is itself the handler's object.
    AfxSig_hDw,              // HBRUSH (CDC*, UINT)              reflected WM_CTLCOLOR
    AfxSig_lp,               // LRESULT (CPoint)                 OnNcHitTest
    AfxSig_vPOS,             // void (WINDOWPOS*)
    AfxSig_vbw,              // void (BOOL, UINT)                OnShowWindow
    AfxSig_vs,               // void (LPCSTR)                    OnWinIniChange
    AfxSig_vws,              // void (UINT, LPCSTR)              OnSettingChange
    AfxSig_vb,               // void (BOOL)                      OnEnable
    AfxSig_vMMI,             // void (MINMAXINFO*)
    AfxSig_vwWb,             // void (UINT, CWnd*, BOOL)         OnActivate
    // Windows uses the low four bits of the command internally, so handlers compare nID & 0xFFF0
    // with the SC_* values.
    AfxSig_vwL,              // void (UINT, LPARAM)              OnSysCommand
    AfxSig_vMwb,             // void (CMenu*, UINT, BOOL)        OnInitMenuPopup
    AfxSig_vDRAW,            // void (int, LPDRAWITEMSTRUCT)
    AfxSig_vMEASURE,         // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_iCOMPARE,         // int (int, LPCOMPAREITEMSTRUCT)
    AfxSig_vDELETE,          // void (int, LPDELETEITEMSTRUCT)
    AfxSig_bb,               // BOOL (BOOL)                      OnNcActivate
};

// The message number is the only selector given; the three fields after it stay zero. A
// member-pointer type passes as one macro argument because its commas sit inside its own
// parentheses.
#define AFX_WM_ENTRY(msg, sig, type, memberFxn) AFX_MSGMAP_ENTRY_OF(msg, 0, 0, 0, sig, type, memberFxn)

// Returning -1 from the handler makes Windows destroy the window and the creation call fail; 0
// lets creation go on.
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCTA), OnCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
// PostNcDestroy follows this message, and an object made with new may delete itself there.
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
// A nonzero result tells Windows that the background is done; after zero, BeginPaint reports that
// erasing is still due.
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_SETCURSOR() AFX_WM_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE() \
    AFX_WM_ENTRY(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_WM_ENTRY(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM_ENTRY(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSCHAR() AFX_WM_ENTRY(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_DEADCHAR() AFX_WM_ENTRY(WM_DEADCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnDeadChar)
#define ON_WM_SYSDEADCHAR() \
    AFX_WM_ENTRY(WM_SYSDEADCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysDeadChar)
#define AFX_MOUSE_ENTRY(msg, memberFxn) AFX_WM_ENTRY(msg, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), memberFxn)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
// Double-click messages reach only windows whose class has CS_DBLCLKS; other windows get a second
// WM_LBUTTONDOWN instead.
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
// Windows posts this only after TrackMouseEvent asked for it with TME_LEAVE, and each request is
// used up by one message.
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEWHEEL() AFX_WM_ENTRY(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_HSCROLL() AFX_WM_ENTRY(WM_HSCROLL, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_ENTRY(WM_VSCROLL, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() AFX_WM_ENTRY(WM_CAPTURECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_CONTEXTMENU() AFX_WM_ENTRY(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
// The handler returns a brush that Windows goes on using after the call, so the brush must outlive
// the handler.
#define ON_WM_CTLCOLOR() AFX_WM_ENTRY(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
// The handler is named CtlColor, without On, and CWnd declares no such member: the class using the
// entry has to declare it.
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_WM_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, AfxSig_hDw, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)
#define ON_WM_NCHITTEST() AFX_WM_ENTRY(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_WINDOWPOSCHANGING() \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
// DefWindowProc sends WM_SIZE and WM_MOVE while answering this message, so a handler that skips
// the default also silences OnSize and OnMove.
#define ON_WM_WINDOWPOSCHANGED() \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_WININICHANGE() AFX_WM_ENTRY(WM_WININICHANGE, AfxSig_vs, void (CWnd::*)(LPCSTR), OnWinIniChange)
// WM_SETTINGCHANGE and WM_WININICHANGE are the same number in the Windows headers. The two entries
// differ only in whether the handler also receives the wParam flags.
#define ON_WM_SETTINGCHANGE() \
    AFX_WM_ENTRY(WM_SETTINGCHANGE, AfxSig_vws, void (CWnd::*)(UINT, LPCSTR), OnSettingChange)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
// A top-level window can get this before WM_CREATE, so the handler must not rely on anything
// OnCreate sets up.
#define ON_WM_GETMINMAXINFO() \
    AFX_WM_ENTRY(WM_GETMINMAXINFO, AfxSig_vMMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_ACTIVATE() AFX_WM_ENTRY(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_NCACTIVATE() AFX_WM_ENTRY(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
#define ON_WM_CHILDACTIVATE() AFX_WM_ENTRY(WM_CHILDACTIVATE, AfxSig_vv, void (CWnd::*)(), OnChildActivate)
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, AfxSig_vwL, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_CANCELMODE() AFX_WM_ENTRY(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_INITMENUPOPUP() \
    AFX_WM_ENTRY(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// The control id is 0 when the item belongs to a menu.
#define ON_WM_DRAWITEM() AFX_WM_ENTRY(WM_DRAWITEM, AfxSig_vDRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() \
    AFX_WM_ENTRY(WM_MEASUREITEM, AfxSig_vMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
// The result orders two items for a sorted owner-drawn list: -1, 0 or 1.
#define ON_WM_COMPAREITEM() \
    AFX_WM_ENTRY(WM_COMPAREITEM, AfxSig_iCOMPARE, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM() \
    AFX_WM_ENTRY(WM_DELETEITEM, AfxSig_vDELETE, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
