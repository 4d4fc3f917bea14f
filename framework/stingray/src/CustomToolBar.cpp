/*
 * Extends the Stingray docking toolbar: it routes command notifications to buttons, captures and
 * restores the button layout through dock records, and announces changes of buttons, position and
 * visibility through PostOfice. A notification is first offered to a button's CustomToolbarBtn
 * side, which sends it on as a window message; if that declines, the library's own InformBtn gets
 * it. Announcements go out after the base class has done its work, so the toolbar is already in
 * its new state by then.
 */
#include "Zfw/Stingray/CustomToolBar.h"

#include <map>

#include "Zfw/Stingray/DockState.h"
#include "Zfw/Stingray/PostOfice.h"

namespace Zfw {
namespace Stingray {

// Returns true only if the message was sent; false tells informBtns to fall back to the button's
// own handler. On false, result is left untouched.
bool CustomToolbarBtn::informBtn(unsigned code, InformData* data, LRESULT* result)
{
    CWnd* window = getWindow();
    if (code != sendMessageCode || !data || !window || !window->m_hWnd)
        return false;
    const LRESULT answer = window->SendMessage(data->message, data->wParam, data->lParam);
    if (result)
        *result = answer;
    return true;
}

IMPLEMENT_DYNCREATE(CustomToolBar, SECCustomToolBar)

BEGIN_MESSAGE_MAP(CustomToolBar, SECCustomToolBar)
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CustomToolBar::CustomToolBar() : unmovable(false) {}

BOOL CustomToolBar::CreateEx(DWORD exStyle, CWnd* parent, DWORD style, UINT id, LPCSTR title)
{
    return SECCustomToolBar::CreateEx(exStyle, parent, style, id, title);
}

unsigned long CustomToolBar::getWidth() const
{
    if (!m_hWnd)
        return 0;
    CRect rect;
    GetWindowRect(&rect);
    return static_cast<unsigned long>(rect.Width());
}

ztk::string CustomToolBar::getTitle() const
{
    if (!m_hWnd)
        return ztk::string();
    CString text;
    GetWindowText(text);
    return ztk::string(static_cast<LPCSTR>(text));
}

CustomToolBar* CustomToolBar::findToolBar(const CRect& rect) const
{
    return m_pManager ? dynamic_cast<CustomToolBar*>(m_pManager->ToolBarUnderRect(rect)) : nullptr;
}

// With broadcast set, the manager takes over and result is not filled in. Otherwise each button
// with this id is informed, and if several of them answer, the last answer stays in result.
void CustomToolBar::informBtns(UINT id, UINT code, CustomToolbarBtn::InformData* data, LRESULT* result, bool broadcast)
{
    if (broadcast) {
        if (m_pManager)
            m_pManager->InformBtns(id, code, data);
        return;
    }
    // A copy: a button's handling may change the toolbar's buttons.
    const std::vector<SECStdBtn*> buttons(m_btns);
    for (SECStdBtn* button : buttons) {
        if (button->m_nID != id)
            continue;
        auto* framework = dynamic_cast<CustomToolbarBtn*>(button);
        if (!framework || !framework->informBtn(code, data, result))
            button->InformBtn(code, data);
    }
}

void CustomToolBar::GetBarInfoEx(SECControlBarInfo* info)
{
    if (!info)
        return;
    auto* record = new ControlBarInfoEx;
    if (m_hWnd)
        GetWindowText(record->m_strBarName);
    for (int i = 0; i < GetBtnCount(); ++i) {
        SECStdBtn* button = GetBtn(i);
        SECBtnInfo entry;
        // Id 0 marks a separator; ControlBarInfoEx::loadState skips such entries when it maps
        // command names.
        entry.m_nID = button->IsSeparator() ? 0 : button->m_nID;
        // Being pressed is a passing state, so it is kept out of the record.
        entry.m_nStyle = button->m_nStyle & ~TBBS_PRESSED;
        GetBtnInfo(i, entry.m_data);
        record->m_btnInfo.push_back(std::move(entry));
    }
    // The info owns its extended record, so the previous one is deleted before the new one takes
    // its place.
    delete info->m_pBarInfoEx;
    info->m_pBarInfoEx = record;
}

void CustomToolBar::SetBarInfoEx(SECControlBarInfo* info, CFrameWnd* frame)
{
    // Styles are remembered by item id, because the base call may change which item stands at
    // which position. If two items share an id, the later style is applied to both.
    std::map<UINT, UINT> styles;
    for (int i = 0; i < GetBtnCount(); ++i)
        styles[GetItemID(i)] = GetButtonStyle(i);
    SECCustomToolBar::SetBarInfoEx(info, frame);
    for (int i = 0; i < GetBtnCount(); ++i)
        if (auto kept = styles.find(GetItemID(i)); kept != styles.end())
            SetButtonStyle(i, kept->second);
}

BOOL CustomToolBar::AddButton(int pos, UINT id, BOOL standard, BOOL noUpdate)
{
    const BOOL added = SECCustomToolBar::AddButton(pos, id, standard, noUpdate);
    PostOfice::sendBarAction(PostOfice::button_added);
    return added;
}

BOOL CustomToolBar::RemoveButton(int pos, BOOL noUpdate)
{
    const BOOL removed = SECCustomToolBar::RemoveButton(pos, noUpdate);
    PostOfice::sendBarAction(PostOfice::button_removed);
    return removed;
}

void CustomToolBar::RemoveBtns()
{
    // These indexes refer to entries of m_btns, so they are reset before the buttons go.
    m_nPressed = -1;
    m_nHot = -1;
    m_nCurBtn = -1;
    if (m_hWnd)
        KillTimer(flyByTimer);
    // Each button leaves the list before it is deleted, so the list never holds a dead pointer.
    // The starting count limits the number of passes even if the list grows meanwhile.
    for (size_t count = m_btns.size(); count > 0 && !m_btns.empty(); --count) {
        SECStdBtn* first = m_btns.front();
        m_btns.erase(m_btns.begin());
        delete first;
    }
}

INT_PTR CustomToolBar::OnToolHitTest(CPoint point, TOOLINFO* toolInfo) const
{
    // MFC starts dragging a bar only where a hit test without a TOOLINFO returns -1, meaning empty
    // space. Answering 0 makes every point look occupied, which keeps the bar in place.
    if (unmovable && !toolInfo)
        return 0;
    return SECCustomToolBar::OnToolHitTest(point, toolInfo);
}

void CustomToolBar::OnWindowPosChanged(WINDOWPOS* position)
{
    SECCustomToolBar::OnWindowPosChanged(position);
    PostOfice::sendBarAction(PostOfice::bar_pos_changed);
}

void CustomToolBar::OnShowWindow(BOOL show, UINT status)
{
    SECCustomToolBar::OnShowWindow(show, status);
    PostOfice::sendBarAction(show ? PostOfice::bar_shown : PostOfice::bar_hidden);
}

} // namespace Stingray
} // namespace Zfw
