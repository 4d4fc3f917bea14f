#pragma once

// Per-thread state of the window layer: the window being created, the message a handler is
// answering (for CWnd::Default), the exception a handler left at the window procedure, the
// temporary wrapper objects, the OLE message filter and the wait-cursor count.
#include <afxwin.h>
#include <afx/OleMessageFilter.h>
#include <exception>
#include <map>
#include <utility>
#include <memory>
#include <unordered_map>

namespace mfc_internal {

struct ThreadState
{
    CWnd* pWndInit = nullptr;
    HHOOK hHookCreate = nullptr;
    MSG lastSentMsg{};
    HWND lockoutNotifyWindow = nullptr;  // UpdateData(FALSE) is writing this window's controls
    CWnd* pFileDialogInit = nullptr;     // the file dialog whose child dialog comes next
    std::exception_ptr pendingException;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> tempWindows;
    std::map<std::pair<HGDIOBJ, void*>, std::unique_ptr<CGdiObject>> tempGdiObjects;  // by handle and kind
    std::unordered_map<HDC, std::unique_ptr<CDC>> tempDCs;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> tempMenus;
    std::unique_ptr<COleMessageFilter> messageFilter;  // registered by AfxOleInit
    int waitCursorCount = 0;
    HCURSOR cursorBeforeWait = nullptr;
};

ThreadState& threadState();

// Keeps the exception being handled for the thread (unless one is kept already), to be thrown
// again by AfxRethrowPendingException once the call is back in our code.
void keepPendingException();

// Frees the thread's temporary wrappers (windows, GDI objects, DCs, menus).
void deleteTempObjects();

// Loads a system DLL from the system folder, never by bare name from the search path.
HMODULE loadSystemLibrary(LPCSTR fileName);

// Registers the common-control classes once per process.
void initCommonControls();

} // namespace mfc_internal
