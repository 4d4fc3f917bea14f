/*
 * Routes commands, notifications and update requests to handlers listed in message maps, and
 * answers interface queries from interface maps. OnCmdMsg walks from the object's own map to its
 * bases, AfxFindMessageEntry picks the matching rows, and dispatch casts the stored handler to the
 * signature its row names. A handler can decline, and then the search goes on. The Internal
 * methods share the count m_dwRef, and OnFinalRelease runs when it reaches zero.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

// Handler types of the command-target signatures.
typedef void (CCmdTarget::*PfnV)();
typedef BOOL (CCmdTarget::*PfnB)();
typedef void (CCmdTarget::*PfnId)(UINT);
typedef void (CCmdTarget::*PfnCmdUI)(CCmdUI*);
typedef void (CCmdTarget::*PfnNotify)(NMHDR*, LRESULT*);
typedef BOOL (CCmdTarget::*PfnNotifyB)(NMHDR*, LRESULT*);
typedef BOOL (CCmdTarget::*PfnNotifyEx)(UINT, NMHDR*, LRESULT*);

// The cast is sound only if F is the type the handler had when it was stored; nSig is what tells
// dispatch which one.
template <class F>
F handlerOf(const AFX_MSGMAP_ENTRY& entry) { return reinterpret_cast<F>(entry.pfn); }

// Map rows hold functions instead of numbers; a null one reads as 0.
UINT valueOf(AFX_PMSGVALUE pfn) { return pfn ? pfn() : 0; }

} // namespace

// Returns the first match at or after lpEntry, so a caller resumes with the following row. A null
// list gives null.
const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
    for (; lpEntry && lpEntry->nSig != AfxSig_end; ++lpEntry)
    {
        // Only the low 16 bits of the codes count, so -2 and 0xFFFE match.
        if (valueOf(lpEntry->pfnMessage) != nMsg || (lpEntry->nCode & 0xFFFF) != (nCode & 0xFFFF))
            continue;
        UINT first = valueOf(lpEntry->pfnID);
        // Without a last ID the row covers one ID; with 100 and 105 it covers both ends and all
        // between.
        UINT last = lpEntry->pfnLastID ? lpEntry->pfnLastID() : first;
        if (nID >= first && nID <= last)
            return lpEntry;
    }
    return nullptr;
}

// The count starts at one, the creator's own reference.
CCmdTarget::CCmdTarget() : m_dwRef(1) {}
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{nullptr, 0, nullptr, nullptr, AfxSig_end, nullptr}};
    // The null base getter ends the walk up the maps.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT code = static_cast<UINT>(nCode);
    UINT message = WM_COMMAND;
    // CN_UPDATE_COMMAND_UI is -1; split into words, its high half would be taken for a message
    // number.
    if (code != CN_UPDATE_COMMAND_UI)
    {
        // The high word can carry the message: 0x004EFFFE means WM_NOTIFY with code 0xFFFE. A zero
        // high word means WM_COMMAND.
        message = HIWORD(code) ? HIWORD(code) : WM_COMMAND;
        code = LOWORD(code);
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, message, code, nID); entry;
             entry = AfxFindMessageEntry(entry + 1, message, code, nID))
        {
            // With pHandlerInfo the call only asks who would handle the command; no handler runs.
            if (pHandlerInfo)
            {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pmf = entry->pfn;
                return TRUE;
            }
            // FALSE from a handler moves on to later rows, then to the base maps.
            if (dispatch(*entry, nID, pExtra))
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::dispatch(const AFX_MSGMAP_ENTRY& entry, UINT nID, void* pExtra)
{
    // Holds good only for the notify signatures; for AfxSigCmdUI the same pointer is a CCmdUI.
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    switch (entry.nSig)
    {
    case AfxSigCmd_v:
        (this->*handlerOf<PfnV>(entry))();
        return TRUE;
    case AfxSigCmd_b:
        return (this->*handlerOf<PfnB>(entry))();
    case AfxSigCmd_RANGE:
        (this->*handlerOf<PfnId>(entry))(nID);
        return TRUE;
    case AfxSigCmdUI:
    {
        auto* cmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared first, so a handler that leaves the flag alone has claimed the update.
        cmdUI->m_bContinueRouting = FALSE;
        (this->*handlerOf<PfnCmdUI>(entry))(cmdUI);
        return !cmdUI->m_bContinueRouting;
    }
    case AfxSigNotify_v:
        (this->*handlerOf<PfnNotify>(entry))(notify ? notify->pNMHDR : nullptr, notify ? notify->pResult : nullptr);
        return TRUE;
    case AfxSigNotify_b:
        return (this->*handlerOf<PfnNotifyB>(entry))(notify ? notify->pNMHDR : nullptr, notify ? notify->pResult : nullptr);
    case AfxSigNotify_EX_RANGE:
        return (this->*handlerOf<PfnNotifyEx>(entry))(nID, notify ? notify->pNMHDR : nullptr,
                                                       notify ? notify->pResult : nullptr);
    default:
        return FALSE;  // window-message entries are not commands
    }
}

const AFX_INTERFACEMAP* PASCAL CCmdTarget::GetThisInterfaceMap()
{
    static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr, nullptr}};
    static const AFX_INTERFACEMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

LPUNKNOWN CCmdTarget::GetInterface(const void* iid)
{
    const IID& wanted = *static_cast<const IID*>(iid);
    // IID_IUnknown takes the first row found, whichever interface it names, so repeated queries
    // reach the same part.
    bool anyInterface = IsEqualIID(wanted, IID_IUnknown) != 0;
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_INTERFACEMAP_ENTRY* entry = map->pEntry; entry && entry->piid; ++entry)
            if (anyInterface || IsEqualIID(*entry->piid, wanted))
                return entry->pfnGetPart(this);
    return nullptr;
}

LPUNKNOWN CCmdTarget::GetControllingUnknown() { return GetInterface(&IID_IUnknown); }

DWORD CCmdTarget::InternalAddRef() { return static_cast<DWORD>(InterlockedIncrement(&m_dwRef)); }

DWORD CCmdTarget::InternalRelease()
{
    // The count is kept in a local because the object may be gone after OnFinalRelease.
    LONG count = InterlockedDecrement(&m_dwRef);
    if (count == 0)
        OnFinalRelease();
    return static_cast<DWORD>(count);
}

DWORD CCmdTarget::InternalQueryInterface(const void* iid, LPVOID* ppvObj)
{
    if (!ppvObj)
        return static_cast<DWORD>(E_POINTER);
    // The result is stored even when null, so a failed query leaves the caller a null pointer.
    LPUNKNOWN part = GetInterface(iid);
    *ppvObj = part;
    if (!part)
        return static_cast<DWORD>(E_NOINTERFACE);
    // The caller's reference is added only on success, and the caller must release it.
    InternalAddRef();
    return S_OK;
}

// Requires an object made with new.
void CCmdTarget::OnFinalRelease() { delete this; }
