// Message maps and OnCmdMsg: commands, updates, ranges, notifications, reflection, ids read
// when the entry is matched, and the order of derived and base maps.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two entries of the derived map name this one variable, a command entry and a registered-message
// entry, so a new value changes the number that both answer to. It is shared by the whole process;
// the test that uses it sets it first and leaves it at 45001.
UINT g_runtimeId = 0;                 // set "at load" by the test, after the map exists
const UINT ID_BASE_ONLY = 40001;
const UINT ID_SHARED = 40002;
// Both ends belong to the range: 41000 and 41099 are routed, 40999 and 41100 are not.
const UINT ID_RANGE_FIRST = 41000;    // a range of 100 ids
const UINT ID_RANGE_LAST = 41099;
const UINT ID_NO_UPDATE_HANDLER = 40003;
const UINT ID_UNHANDLED = 40009;
const UINT IDC_BUTTON = 301;

// Stands in for a menu item or button and keeps what was set on it. The fields start at -1, which
// is neither TRUE nor FALSE, so a test can tell "never set" from "set to FALSE".
class RecordingCmdUI : public CCmdUI
{
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    // Unlike the other overrides this one also runs the base version, so that CCmdUI's own record
    // of the enable state stays current during DoUpdate.
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        enabled = bOn;
    }
    void SetCheck(int nCheck) override { checked = nCheck; }
    void SetRadio(BOOL bOn) override { radio = bOn; }
    void SetText(LPCSTR lpszText) override { text = lpszText; }
    int enabled = -1;
    int checked = -1;
    int radio = -1;
    std::string text;
};

// Handlers append a label to calls, and the derived class writes into the same vector. One
// comparison therefore shows which handlers ran, from which class and in what order.
class CBaseTarget : public CCmdTarget
{
public:
    std::vector<std::string> calls;

protected:
    afx_msg void OnBaseOnly() { calls.push_back("base:only"); }
    afx_msg void OnBaseShared() { calls.push_back("base:shared"); }
    // Has a command entry but no update entry, which leaves the enabling of its item to the
    // default in DoUpdate.
    afx_msg void OnNoUpdateHandler() { calls.push_back("base:no-update"); }
    DECLARE_MESSAGE_MAP()
};

// ID_SHARED stands in this map and in the derived one. The search begins at the most derived map,
// so this entry is reached only for an object whose class does not handle the id itself.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(ID_BASE_ONLY, OnBaseOnly)
    ON_COMMAND(ID_SHARED, OnBaseShared)
    ON_COMMAND(ID_NO_UPDATE_HANDLER, OnNoUpdateHandler)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget
{
public:
    // Switches for the handlers below: each decides whether a message that did reach its handler
    // is reported as handled.
    BOOL continueRouting = FALSE;
    BOOL tooltipHandled = TRUE;
    BOOL reflectResult = FALSE;

protected:
    afx_msg void OnDerivedShared() { calls.push_back("derived:shared"); }
    afx_msg void OnRuntime() { calls.push_back("derived:runtime"); }
    afx_msg void OnRange(UINT nID) { calls.push_back("range:" + std::to_string(nID)); }
    // The state is set before ContinueRouting, so it stays on the item even when the request is
    // then reported as unhandled.
    afx_msg void OnUpdateShared(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(1);
        pCmdUI->SetText("shared");
        if (continueRouting)
            pCmdUI->ContinueRouting();
    }
    // The answer depends on the id carried by the request, which proves that one range handler can
    // tell its items apart: TRUE for 41099, FALSE for 41000.
    afx_msg void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->SetRadio(pCmdUI->m_nID == ID_RANGE_LAST); }
    afx_msg void OnButtonClicked() { calls.push_back("button:clicked"); }
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        calls.push_back("notify:" + std::to_string(pNMHDR->idFrom));
        *pResult = 5;
    }
    // The ANSI and the wide code share this handler, and the label shows which of them arrived.
    // The return value, not *pResult, decides whether routing counts the notification as handled.
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
    {
        calls.push_back((pNMHDR->code == TTN_NEEDTEXTA ? "tip-a:" : "tip-w:") + std::to_string(nID));
        *pResult = 0;
        return tooltipHandled;
    }
    afx_msg BOOL OnReflectedChange()
    {
        calls.push_back("reflect:change");
        return reflectResult;
    }
    afx_msg void OnReflectedClick(NMHDR*, LRESULT*) { calls.push_back("reflect:click"); }
    // The 1 lets the id test recognise this function when it calls it through the pointer of the
    // map entry.
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM) { return 1; }
    DECLARE_MESSAGE_MAP()
};

// Command, update, control, notify and reflected entries can share an id or a code without
// clashing, because the message kind is part of the match. The tooltip entries span 0 to 0xFFFF
// and so take any 16-bit tool id.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(ID_SHARED, OnDerivedShared)
    ON_UPDATE_COMMAND_UI(ID_SHARED, OnUpdateShared)
    ON_COMMAND(g_runtimeId, OnRuntime)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_UPDATE_COMMAND_UI_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnUpdateRange)
    ON_BN_CLICKED(IDC_BUTTON, OnButtonClicked)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_BUTTON, OnItemChanged)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_CONTROL_REFLECT_EX(EN_CHANGE, OnReflectedChange)
    ON_NOTIFY_REFLECT(NM_CLICK, OnReflectedClick)
    ON_REGISTERED_MESSAGE(g_runtimeId, OnRegistered)
END_MESSAGE_MAP()

// A target whose maps are searched by the base class's plain OnCmdMsg only.
class CForwardingTarget : public CDerivedTarget
{
public:
    CCmdTarget* forwardTo = nullptr;
    // The other target is asked first and ends the search if it handles the message; this object's
    // own maps serve as the fallback. The handler query passes through unchanged, so a query would
    // name the target that really answers.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (forwardTo && forwardTo->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

// GetMessageMap is protected in the targets; the using-declaration makes it public so that a test
// can search the entries directly.
class CMapAccess : public CDerivedTarget
{
public:
    using CDerivedTarget::GetMessageMap;
};

// A class template with a map of its own over its parameter's map.
template <class Base>
class CWrapperTarget : public Base
{
public:
    int wrapped = 0;

protected:
    afx_msg void OnWrapped() { ++wrapped; }
    DECLARE_MESSAGE_MAP()
};

// The arguments are the class template, the name of its type parameter and the class whose map is
// searched next. Here the last two are the same, so an id not found in this map goes on to
// whatever class the template wraps.
BEGIN_TEMPLATE_MESSAGE_MAP(CWrapperTarget, Base, Base)
    ON_COMMAND(ID_UNHANDLED, OnWrapped)
END_MESSAGE_MAP()

BOOL notify(CCmdTarget& target, UINT message, UINT code, UINT_PTR id, LRESULT* result)
{
    // The header keeps the full 32-bit code for the handler, while the routing code below has room
    // for its low 16 bits only.
    NMHDR header = {nullptr, id, code};
    AFX_NOTIFY notify = {result, &header};
    // Message in the high word, notification code in the low word. LVN_ITEMCHANGED is -101, or
    // 0xFFFFFF9B, and WM_NOTIFY is 0x004E, which gives 0x004EFF9B.
    return target.OnCmdMsg(static_cast<UINT>(id), static_cast<int>(MAKELONG(code, message)), &notify, nullptr);
}

TEST(MfcCommandRouting, DerivedMapBeforeBaseMap)
{
    CDerivedTarget target;
    // Both maps have ID_SHARED, but the search stops at the first match, so "base:shared" must not
    // appear in calls.
    EXPECT_TRUE(target.OnCmdMsg(ID_SHARED, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(ID_BASE_ONLY, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(ID_UNHANDLED, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"derived:shared", "base:only"}));

    // The base's map alone, called on the base class.
    CBaseTarget& asBase = target;
    asBase.calls.clear();
    // The qualified call fixes which OnCmdMsg runs, but that function gets the map through the
    // virtual GetMessageMap and so still starts at CDerivedTarget.
    EXPECT_TRUE(asBase.CCmdTarget::OnCmdMsg(ID_SHARED, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"derived:shared"}));  // still the object's map
}

TEST(MfcCommandRouting, IdsAreReadWhenTheEntryIsMatched)
{
    CDerivedTarget target;
    g_runtimeId = 0;
    EXPECT_FALSE(target.OnCmdMsg(45000, CN_COMMAND, nullptr, nullptr));  // map built, id unset
    g_runtimeId = 45000;  // registered later, as module ids are
    EXPECT_TRUE(target.OnCmdMsg(45000, CN_COMMAND, nullptr, nullptr));
    g_runtimeId = 45001;
    // The old number must stop working too, which rules out an id copied at the first successful
    // match.
    EXPECT_FALSE(target.OnCmdMsg(45000, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(45001, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"derived:runtime", "derived:runtime"}));

    // The registered-message entry reads the same variable when the window layer looks it up.
    CMapAccess access;
    // This searches a single table for a message number, without code or id. The command entry for
    // 45001 does not match, since its message is WM_COMMAND.
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(access.GetMessageMap()->lpEntries, 45001, 0, 0);
    ASSERT_NE(entry, nullptr);
    // The entry stores its handler as a pointer of a general type. The signature has to be checked
    // before the cast below, because a call through the wrong member type is undefined.
    EXPECT_EQ(entry->nSig, static_cast<UINT_PTR>(AfxSig_lwl));
    EXPECT_EQ((access.*reinterpret_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(entry->pfn))(0, 0), 1);
}

TEST(MfcCommandRouting, TemplateMapChainsToItsParameter)
{
    CWrapperTarget<CBaseTarget> target;
    EXPECT_TRUE(target.OnCmdMsg(ID_UNHANDLED, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(ID_BASE_ONLY, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.wrapped, 1);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"base:only"}));
}

TEST(MfcCommandRouting, RangeHandlerGetsItsId)
{
    CDerivedTarget target;
    for (UINT id : {ID_RANGE_FIRST, ID_RANGE_FIRST + 50, ID_RANGE_LAST})
        EXPECT_TRUE(target.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    EXPECT_FALSE(target.OnCmdMsg(ID_RANGE_FIRST - 1, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(ID_RANGE_LAST + 1, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"range:41000", "range:41050", "range:41099"}));

    RecordingCmdUI last(ID_RANGE_LAST), first(ID_RANGE_FIRST);
    // As an int, CN_UPDATE_COMMAND_UI is -1, the value that the next test passes directly.
    EXPECT_TRUE(target.OnCmdMsg(ID_RANGE_LAST, static_cast<int>(CN_UPDATE_COMMAND_UI), &last, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(ID_RANGE_FIRST, static_cast<int>(CN_UPDATE_COMMAND_UI), &first, nullptr));
    EXPECT_EQ(last.radio, TRUE);
    EXPECT_EQ(first.radio, FALSE);
}

TEST(MfcCommandRouting, UpdateRequestsWithAndWithoutAHandler)
{
    CDerivedTarget target;
    // With an update handler: it sets the state, the request counts as handled.
    RecordingCmdUI shared(ID_SHARED);
    EXPECT_TRUE(target.OnCmdMsg(ID_SHARED, -1, &shared, nullptr));
    EXPECT_EQ(shared.enabled, FALSE);
    EXPECT_EQ(shared.checked, 1);
    EXPECT_EQ(shared.text, "shared");
    EXPECT_TRUE(target.calls.empty());  // no command ran

    // Without one: not handled; DoUpdate enables exactly when a command handler exists.
    RecordingCmdUI commandOnly(ID_NO_UPDATE_HANDLER);
    EXPECT_FALSE(target.OnCmdMsg(ID_NO_UPDATE_HANDLER, -1, &commandOnly, nullptr));
    EXPECT_EQ(commandOnly.enabled, -1);
    // DoUpdate returns FALSE because no update handler ran, yet it enables the item: its default
    // asks for a command handler and finds OnNoUpdateHandler.
    EXPECT_FALSE(commandOnly.DoUpdate(&target, TRUE));
    EXPECT_EQ(commandOnly.enabled, TRUE);
    RecordingCmdUI nothing(ID_UNHANDLED);
    EXPECT_FALSE(nothing.DoUpdate(&target, TRUE));
    EXPECT_EQ(nothing.enabled, FALSE);
    RecordingCmdUI leftAlone(ID_UNHANDLED);
    // With FALSE the default for items without a handler is switched off, so Enable is not called
    // and the -1 remains.
    leftAlone.DoUpdate(&target, FALSE);
    EXPECT_EQ(leftAlone.enabled, -1);
    EXPECT_TRUE(target.calls.empty());  // asking for a handler runs none

    // An update handler that continues the routing leaves the request unhandled.
    target.continueRouting = TRUE;
    RecordingCmdUI continued(ID_SHARED);
    // Only the result changes: the handler did run, as the disabled state shows.
    EXPECT_FALSE(target.OnCmdMsg(ID_SHARED, -1, &continued, nullptr));
    EXPECT_EQ(continued.enabled, FALSE);
}

TEST(MfcCommandRouting, HandlerQueryNamesTheTargetAndCallsNothing)
{
    CDerivedTarget target;
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    // A non-null info turns the call into a query. The entry is in the base map, but the target
    // reported is the object that was asked.
    EXPECT_TRUE(target.OnCmdMsg(ID_BASE_ONLY, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_NE(info.pmf, nullptr);
    EXPECT_TRUE(target.calls.empty());

    CForwardingTarget forwarding;
    forwarding.forwardTo = &target;
    EXPECT_TRUE(forwarding.OnCmdMsg(ID_BASE_ONLY, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"base:only"}));
    // The forwarding object could have handled the id with its own base map; its empty list proves
    // that the first taker ended the routing.
    EXPECT_TRUE(forwarding.calls.empty());
}

TEST(MfcCommandRouting, ControlNotificationsAndReflection)
{
    CDerivedTarget target;
    LRESULT result = 0;
    EXPECT_TRUE(target.OnCmdMsg(IDC_BUTTON, MAKELONG(BN_CLICKED, WM_COMMAND), nullptr, nullptr));
    // BN_CLICKED is 0, so this code is 0 as a whole and equals CN_COMMAND.
    EXPECT_TRUE(target.OnCmdMsg(IDC_BUTTON, BN_CLICKED, nullptr, nullptr));  // message 0 is WM_COMMAND
    EXPECT_FALSE(target.OnCmdMsg(IDC_BUTTON + 1, BN_CLICKED, nullptr, nullptr));
    EXPECT_TRUE(notify(target, WM_NOTIFY, LVN_ITEMCHANGED, IDC_BUTTON, &result));
    EXPECT_EQ(result, 5);

    // Tooltip texts for any tool id, ANSI and wide; FALSE from an _EX handler is unhandled.
    EXPECT_TRUE(notify(target, WM_NOTIFY, TTN_NEEDTEXTA, 1234, &result));
    EXPECT_TRUE(notify(target, WM_NOTIFY, TTN_NEEDTEXTW, 7, &result));
    target.tooltipHandled = FALSE;
    // The handler runs and records "tip-a:8" before its FALSE makes the call unhandled, so the
    // label still appears in the list below.
    EXPECT_FALSE(notify(target, WM_NOTIFY, TTN_NEEDTEXTA, 8, &result));

    // Reflected to the control itself.
    EXPECT_FALSE(target.OnCmdMsg(0, MAKELONG(EN_CHANGE, WM_COMMAND + WM_REFLECT_BASE), nullptr, nullptr));
    target.reflectResult = TRUE;
    // WM_REFLECT_BASE in the high word separates a reflected message from the same one sent to a
    // parent. Reflected entries are matched with id 0. The handler runs for both values of
    // reflectResult, hence two "reflect:change" labels.
    EXPECT_TRUE(target.OnCmdMsg(0, MAKELONG(EN_CHANGE, WM_COMMAND + WM_REFLECT_BASE), nullptr, nullptr));
    EXPECT_TRUE(notify(target, WM_NOTIFY + WM_REFLECT_BASE, NM_CLICK, 0, &result));
    EXPECT_FALSE(notify(target, WM_NOTIFY + WM_REFLECT_BASE, NM_DBLCLK, 0, &result));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"button:clicked", "button:clicked", "notify:301", "tip-a:1234",
                                                      "tip-w:7", "tip-a:8", "reflect:change", "reflect:change",
                                                      "reflect:click"}));
}

} // namespace
