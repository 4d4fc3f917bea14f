#pragma once

#include <afx/AfxApi.h>

// Message maps. Each entry reads its message and ids when it is matched, through small
// functions over the expressions the map names, so ids registered at run time (variables set
// while a module loads) work like constants, whatever the order of static initialisation.
typedef void (AFX_MSG_CALL CCmdTarget::*AFX_PMSG)();
typedef UINT (*AFX_PMSGVALUE)();

// Handler signatures. Command-target signatures are dispatched by CCmdTarget::OnCmdMsg; the
// window layer dispatches the window-message signatures (from AfxSig_wnd on).
enum AfxSig : UINT_PTR
{
    AfxSig_end = 0,
    AfxSigCmd_v,          // void ()
    AfxSigCmd_b,          // BOOL ()                       (reflection, _EX)
    AfxSigCmd_RANGE,      // void (UINT nID)
    AfxSigCmdUI,          // void (CCmdUI*)
    AfxSigNotify_v,       // void (NMHDR*, LRESULT*)
    AfxSigNotify_b,       // BOOL (NMHDR*, LRESULT*)       (reflection, _EX)
    AfxSigNotify_EX_RANGE,// BOOL (UINT nID, NMHDR*, LRESULT*)
    AfxSig_lwl,           // LRESULT (WPARAM, LPARAM)      (ON_MESSAGE, ON_REGISTERED_MESSAGE)
    AfxSig_vwl,           // void (WPARAM, LPARAM)         (ON_THREAD_MESSAGE)
    AfxSig_wnd = 0x100,   // first of the window layer's ON_WM_* signatures
};

struct AFX_MSGMAP_ENTRY
{
    AFX_PMSGVALUE pfnMessage;  // the window message (WM_COMMAND, WM_NOTIFY, ...)
    UINT nCode;                // control or notification code
    AFX_PMSGVALUE pfnID;       // first id (null: 0)
    AFX_PMSGVALUE pfnLastID;   // last id (null: the first)
    UINT_PTR nSig;             // AfxSig
    AFX_PMSG pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Message and code pair as OnCmdMsg receives it: HIWORD message (0: WM_COMMAND), LOWORD code.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define WM_REFLECT_BASE 0xBC00

// What WM_NOTIFY routing hands OnCmdMsg as its extra argument.
struct AFX_NOTIFY
{
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The first entry of a map that matches, from lpEntry on, or null. Codes compare as 16 bits.
AFX_API const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg,
                                                           UINT nCode, UINT nID);

template <class F>
inline AFX_PMSG AfxPmsg(F f) { return reinterpret_cast<AFX_PMSG>(f); }

#define AFX_MSGVALUE(expr) ([]() -> UINT { return (UINT)(expr); })

#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();       \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                         \
    template <typename type_name>                                                          \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const { return GetThisMessageMap(); } \
    template <typename type_name>                                                          \
    const AFX_MSGMAP* PASCAL theClass<type_name>::GetThisMessageMap()                      \
    {                                                                                      \
        typedef theClass<type_name> ThisClass;                                             \
        typedef baseClass TheBaseClass;                                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                             \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                                 \
    {                                                                                      \
        typedef theClass ThisClass;                                                        \
        typedef baseClass TheBaseClass;                                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                  \
            {nullptr, 0, nullptr, nullptr, AfxSig_end, nullptr}};                          \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                                \
    }

// One entry: message, code, first and last id, signature, handler of the given type.
#define AFX_MSGMAP_ENTRY_OF(msg, code, id, idLast, sig, type, memberFxn)                   \
    {AFX_MSGVALUE(msg), (UINT)(code), AFX_MSGVALUE(id), AFX_MSGVALUE(idLast), sig,          \
     AfxPmsg(static_cast<type>(&ThisClass::memberFxn))},

// Commands and their user-interface updates.
#define ON_COMMAND(id, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND, CN_COMMAND, id, id, AfxSigCmd_v, void (CCmdTarget::*)(), memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND, CN_COMMAND, id, idLast, AfxSigCmd_RANGE, void (CCmdTarget::*)(UINT), memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                             \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AfxSigCmdUI,          \
                        void (CCmdTarget::*)(CCmdUI*), memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                               \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AfxSigCmdUI,      \
                        void (CCmdTarget::*)(CCmdUI*), memberFxn)

// Control notifications sent as WM_COMMAND.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND, wNotifyCode, id, id, AfxSigCmd_v, void (CCmdTarget::*)(), memberFxn)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND, wNotifyCode, id, idLast, AfxSigCmd_RANGE, void (CCmdTarget::*)(UINT), memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// WM_NOTIFY from child controls.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                            \
    AFX_MSGMAP_ENTRY_OF(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, id, AfxSigNotify_v,     \
                        void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                            \
    AFX_MSGMAP_ENTRY_OF(WM_NOTIFY, (WORD)(int)(wNotifyCode), id, idLast, AfxSigNotify_EX_RANGE, \
                        BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn)

// Notifications reflected back to the control that sent them.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                        \
    AFX_MSGMAP_ENTRY_OF(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_v, \
                        void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                     \
    AFX_MSGMAP_ENTRY_OF(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_b, \
                        BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigCmd_v, void (CCmdTarget::*)(), memberFxn)
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(WM_COMMAND + WM_REFLECT_BASE, wNotifyCode, 0, 0, AfxSigCmd_b, BOOL (CCmdTarget::*)(), memberFxn)

// Window messages by number; a registered message's variable is read when the entry is matched.
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSGMAP_ENTRY_OF(message, 0, 0, 0, AfxSig_lwl, LRESULT (CCmdTarget::*)(WPARAM, LPARAM), memberFxn)
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) ON_MESSAGE(nMessageVariable, memberFxn)
