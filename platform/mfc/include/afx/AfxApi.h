#pragma once

// Export macro and basic conventions of the MFC layer. The layer is an 8-bit build: the code
// that includes it is compiled without UNICODE (the mfc target removes the definitions).
#if defined(UNICODE) || defined(_UNICODE)
#error "The MFC layer is an 8-bit build: compile without UNICODE and _UNICODE"
#endif

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <commctrl.h>
#include <tchar.h>

// The class registry, the module chain and the resource handles are process-wide, so the layer
// is one DLL; its classes are exported whole.
#ifdef KV_MFC_BUILDING
#define AFX_API __declspec(dllexport)
#else
#define AFX_API __declspec(dllimport)
#endif

#ifndef AFXAPI
#define AFXAPI __stdcall
#endif
#define AFX_CDECL __cdecl
#define afx_msg
#define AFX_MSG_CALL

#ifndef PASCAL
#define PASCAL __stdcall
#endif

// Position of an element in a collection or a list of selections.
struct __POSITION {};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)

class CObject;
class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
class CWinThread;
class CWinApp;
class CArchive;
class CDumpContext;
class CDocument;
