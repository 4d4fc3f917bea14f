/*
 * Puts a labelled extended combo box on a toolbar as one button: an outer window draws the label
 * and an inner combo box takes the remaining width. Init obtains label, items and selection by
 * sending a record through PostOfice; fillCombo applies them, at once or when CreateWnd has made
 * the windows. Choices and typed text go back as records, and Enter is also sent to the main
 * window as WM_COMMAND. Messages from the program arrive through informBtn and are translated for
 * the extended control. barMode holds the bar's orientation as last painted and decides the
 * combo's size.
 */
#include "Zfw/Msg.h"
#include "Zfw/Stingray/ToolbarControls.h"

#include <windowsx.h>

#include <cstring>

namespace Zfw {
namespace Stingray {

namespace {

// Travels in the high word of a WM_COMMAND wParam, where a notification code stands, so the number
// must fit in 16 bits.
const UINT MID_CBN_ENTER_PRESSED = Msg::requestWindowMessage("MID_CBN_ENTER_PRESSED");

constexpr UINT kFirstComboMessage = 0x140;  // CB_GETEDITSEL
constexpr UINT kLastComboMessage = 0x165;
constexpr int kLabelMargin = 5;

NONCLIENTMETRICSA systemMetrics()
{
    // cbSize must be set before the call, because Windows uses it to tell which layout the caller
    // has. If the call fails, the structure keeps its zeros.
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = 340;  // the structure without the padded-border field
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    return metrics;
}

CWnd* mainWindow()
{
    return AfxGetMainWnd();
}

} // namespace

// The combo box ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CustomComboBtn::ComboWnd, CComboBoxEx)
    ON_CONTROL_REFLECT_EX(CBN_SELENDOK, OnSelEndOk)
END_MESSAGE_MAP()

BOOL CustomComboBtn::ComboWnd::OnSelEndOk()
{
    owner->onSelect(static_cast<long>(SendMessage(CB_GETCURSEL)));
    return FALSE;  // the container routes the notification on
}

BOOL CustomComboBtn::ComboWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // The text is published before the main window hears of Enter, so a WM_COMMAND handler
        // finds it already sent. The key itself is still passed on afterwards.
        owner->onSynchro(getText());
        if (CWnd* target = mainWindow())
            target->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), MID_CBN_ENTER_PRESSED),
                                reinterpret_cast<LPARAM>(m_hWnd));
    }
    return CComboBoxEx::PreTranslateMessage(msg);
}

// The text being typed lives in the edit part; a list-only combo box has none.
ztk::string CustomComboBtn::ComboWnd::getText() const
{
    HWND edit = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, CBEM_GETEDITCONTROL, 0, 0));
    // Longer text is cut to 1023 bytes plus the terminating zero.
    char text[1024] = {};
    ::GetWindowTextA(edit ? edit : m_hWnd, text, sizeof text);
    return ztk::string(text);
}

// The extended combo box keeps its items through CBEM_INSERTITEM; CB_ADDSTRING is not its own.
void CustomComboBtn::ComboWnd::addItem(const ztk::string& text)
{
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT;
    // An index of -1 appends after the last item.
    item.iItem = -1;
    item.pszText = const_cast<char*>(text.c_str());
    InsertItem(&item);
}

namespace {

// Returns the new item's index, or -1 on failure, which equals CB_ERR, so a sender of CB_ADDSTRING
// gets the kind of answer it expects. A null text is inserted as an empty one.
LRESULT insertItem(HWND box, INT_PTR index, LPCSTR text)
{
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<char*>(text ? text : "");
    return ::SendMessageA(box, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

ztk::string itemText(HWND box, int index)
{
    // The buffer starts zeroed, so the result is an empty string if the control writes nothing.
    char text[512] = {};
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(box, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return ztk::string(text);
}

// The first item after start (all ones: from the first), wrapping round, whose text begins with
// prefix, case ignored; CB_ERR when none.
LRESULT findPrefix(HWND box, WPARAM start, LPCSTR prefix)
{
    const int count = static_cast<int>(::SendMessageA(box, CB_GETCOUNT, 0, 0));
    const size_t length = prefix ? std::strlen(prefix) : 0;
    // With 5 items and start 3, first is 4 and the search visits 4, 0, 1, 2, 3, so the start item
    // itself comes last. Start 4 gives first 5, which the remainder below turns into 0. A negative
    // or too large start begins at 0.
    const int first = static_cast<int>(start) < 0 || static_cast<int>(start) >= count ? 0 : static_cast<int>(start) + 1;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        const ztk::string text = itemText(box, index);
        // The length test keeps the comparison inside the text: prefix Ari can match Arial, but Ar
        // is passed over. Both sides get the same count, so whatever follows the prefix does not
        // matter.
        if (text.size() >= length && ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(),
                                                       static_cast<int>(length), prefix, static_cast<int>(length)) == CSTR_EQUAL)
            return index;
    }
    return CB_ERR;
}

} // namespace

// Translates plain combo-box messages for the extended control. Adding, inserting and prefix
// selection are done by hand, text goes to the edit part and the edit selection to the inner combo
// box; other messages are sent to the extended control unchanged.
LRESULT CustomComboBtn::ComboWnd::sendComboMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
        return insertItem(m_hWnd, -1, reinterpret_cast<LPCSTR>(lParam));
    case CB_INSERTSTRING:
        // The detour through int restores the sign: a 32-bit -1 arriving as 0xFFFFFFFF in a 64-bit
        // wParam becomes -1 again and so means append.
        return insertItem(m_hWnd, static_cast<INT_PTR>(static_cast<int>(wParam)), reinterpret_cast<LPCSTR>(lParam));
    case CB_SELECTSTRING: {
        // Without a match the current selection stays and CB_ERR is returned, as CB_SELECTSTRING
        // does.
        const LRESULT found = findPrefix(m_hWnd, wParam, reinterpret_cast<LPCSTR>(lParam));
        if (found != CB_ERR)
            SendMessage(CB_SETCURSEL, static_cast<WPARAM>(found));
        return found;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETTEXT:
        if (HWND edit = reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL)))
            return ::SendMessageA(edit, message, wParam, lParam);
        // A list-only combo box has no edit part, so its text messages go to the inner combo box
        // as well.
        [[fallthrough]];
    case CB_GETEDITSEL:
    case CB_SETEDITSEL: {
        // The extended control wraps an ordinary combo box, which handles these messages; if none
        // is returned, the outer window gets them.
        HWND inner = reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL));
        return ::SendMessageA(inner ? inner : m_hWnd, message, wParam, lParam);
    }
    default:
        return SendMessage(message, wParam, lParam);
    }
}

LRESULT CustomComboBtn::ComboWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A press on the combo is first offered to the button, in the button's client coordinates,
    // since the combo covers part of it. If the button takes the press, the list does not open.
    if (message == WM_LBUTTONDOWN && owner) {
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ::MapWindowPoints(m_hWnd, owner->m_hWnd, &point, 1);
        if (owner->LButtonDown(static_cast<UINT>(wParam), point))
            return 0;
    }
    return CComboBoxEx::WindowProc(message, wParam, lParam);
}

// The button -----------------------------------------------------------------------------------------

IMPLEMENT_BUTTON(CustomComboBtn)

BEGIN_MESSAGE_MAP(CustomComboBtn, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CustomComboBtn::CustomComboBtn()
    : labelLeft(true), combo(new ComboWnd(this)), drawParams{sizeof(DRAWTEXTPARAMS), 0, kLabelMargin, kLabelMargin, 0},
      dropHeight(0), routedId(0), barMode(false), initSelection(0)
{
}

CustomComboBtn::~CustomComboBtn()
{
    // The combo box goes first: its window is a child of this one, and ComboWnd calls back into
    // the button through owner. The button owns the object made in its constructor.
    if (combo->m_hWnd)
        combo->DestroyWindow();
    delete combo;
    if (m_hWnd)
        DestroyWindow();
}

int CustomComboBtn::toolBarButtonHeight() const
{
    // Until a toolbar is attached, the button's own height serves as the answer.
    return m_pToolBar ? m_pToolBar->GetStdBtnHeight() : m_nHeight;
}

void CustomComboBtn::Init(SECCustomToolBar* toolBar, const UINT_PTR* data)
{
    // Without data the earlier values stay. data[0] is the command id that OnCmdMsg routes; the
    // low word of data[3] becomes the bottom of the combo's rectangle, open list included.
    if (data) {
        dropHeight = LOWORD(data[3]);
        routedId = static_cast<UINT>(data[0]);
    }
    SECWndBtn::Init(toolBar, data);
    m_nHeight = toolBarButtonHeight();

    // The record goes out with the button's id and is read after the call, so a receiver must fill
    // it before returning. It is made after the base Init and so carries the id the button has by
    // then.
    ztk::auto_ptr<PostOfice::ComboData> record(new PostOfice::ComboData(m_nID));
    PostOfice::sendControlData(PostOfice::getCombosInitUID(), record);
    label = record->label;
    labelLeft = record->labelLeft;
    initItems = record->items;
    initSelection = record->selection;
    if (m_hWnd && combo->m_hWnd)
        fillCombo();
}

// Label and items once the windows exist (the kit makes them after Init).
void CustomComboBtn::fillCombo()
{
    // The label is measured first because comboSize, at the end, subtracts its width.
    if (!label.empty())
        adjustLabel();
    // Clearing first keeps a repeated Init from doubling the items.
    combo->ResetContent();
    for (const ztk::string& item : initItems)
        combo->addItem(item);
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(initSelection));
    comboSize(barMode);
}

BOOL CustomComboBtn::CreateWnd(CWnd* parent, DWORD style, CRect& rect, int id)
{
    // The outer window gets WS_CHILD alone and id 0; the requested style and id go to the combo
    // box.
    if (!CWnd::Create(nullptr, nullptr, WS_CHILD, rect, parent, 0))
        return FALSE;
    // The font must exist before fillCombo, which measures the label with it.
    if (!labelFont.m_hObject)
        OnFontCreateAndSet();
    // A combo box's height covers its open list, so the bottom comes from dropHeight and not from
    // the button's rectangle.
    CRect comboRect(rect.left, rect.top, rect.right, dropHeight);
    if (!combo->Create(style | WS_VISIBLE, comboRect, this, static_cast<UINT>(id)))
        return FALSE;
    setComboFont();
    fillCombo();
    return TRUE;
}

void CustomComboBtn::setComboFont()
{
    LOGFONTA font = systemMetrics().lfMenuFont;
    const int fieldHeight = static_cast<int>(combo->SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
    CClientDC dc(combo);
    // A negative lfHeight is a character height, so the smaller number is the larger font. A field
    // height of 18 at 96 dpi gives 9 * 96 / 72 = 12, and a menu font of -15 is then reduced to
    // -12.
    const int limit = ::MulDiv(fieldHeight / 2, dc.GetDeviceCaps(LOGPIXELSY), 72);
    if (font.lfHeight < -limit)
        font.lfHeight = -limit;
    // The CFont must give up its old handle before it can take a new one.
    combo->font.DeleteObject();
    combo->font.CreateFontIndirect(&font);
    combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(combo->font.m_hObject), TRUE);
}

void CustomComboBtn::OnFontCreateAndSet()
{
    // The font is created once; later calls send the existing one again.
    if (!labelFont.m_hObject) {
        LOGFONTA font = systemMetrics().lfCaptionFont;
        labelFont.CreateFontIndirect(&font);
    }
    if (m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(labelFont.m_hObject), TRUE);
}

BOOL CustomComboBtn::LButtonDown(UINT flags, CPoint point)
{
    return SECWndBtn::LButtonDown(flags, point);
}

void CustomComboBtn::adjustLabel()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CFont* oldFont = labelFont.m_hObject ? dc.SelectObject(&labelFont) : nullptr;
    // DT_CALCRECT below draws nothing but changes labelRect to the space the text needs; comboSize
    // and OnPaint work from that result.
    GetClientRect(&labelRect);
    dc.SetTextAlign(labelLeft ? TA_BASELINE : (TA_BASELINE | TA_RIGHT));
    ::DrawTextExA(dc.m_hDC, const_cast<char*>(label.c_str()), static_cast<int>(label.size()), &labelRect,
                  DT_CALCRECT | DT_VCENTER, &drawParams);
    labelRect.top += 2;
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CustomComboBtn::comboSize(bool mode)
{
    if (!m_hWnd)
        return;
    CRect rect;
    GetClientRect(&rect);
    rect.top = 0;
    rect.bottom = dropHeight;
    // The combo takes what the label leaves. In a client width of 200 with a label 60 wide, it
    // spans 60 to 200 when the label is on the left and 0 to 140 when it is on the right.
    const int labelWidth = labelRect.Width();
    if (labelLeft)
        rect.left = labelWidth;
    else
        rect.right -= labelWidth;
    if (mode)
        rect.top = 1;
    if (!combo->m_hWnd)
        return;
    combo->MoveWindow(&rect, TRUE);
    // Item -1 means the selection field, not the list. A toolbar button height of 22 gives a field
    // of 19 in a horizontal bar and 13 in a vertical one.
    combo->SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), toolBarButtonHeight() - (mode ? 9 : 3));
}

void CustomComboBtn::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    comboSize(barMode);
}

void CustomComboBtn::OnPaint()
{
    CPaintDC dc(this);
    // A change of orientation is noticed here: the combo is resized once, and later paints find
    // barMode already equal.
    if (m_pToolBar && (m_pToolBar->m_bVertical != FALSE) != barMode) {
        barMode = !barMode;
        comboSize(barMode);
    }
    PrePaint(&dc);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
    const COLORREF oldBack = dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    CFont* oldFont = labelFont.m_hObject ? dc.SelectObject(&labelFont) : nullptr;
    CRect text = labelRect;
    // The label was measured from the left edge. With client.right 200 and labelRect.right 60 it
    // moves by 140, into the space comboSize left free.
    if (!labelLeft)
        text.OffsetRect(client.right - labelRect.right, 0);
    ::DrawTextExA(dc.m_hDC, const_cast<char*>(label.c_str()), static_cast<int>(label.size()), &text, DT_VCENTER,
                  &drawParams);
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    PostPaint(&dc);
}

LRESULT CustomComboBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A press goes to the kit first: in customise mode it drags the button.
    if (message == WM_LBUTTONDOWN &&
        SECWndBtn::LButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CustomComboBtn::informBtn(unsigned code, InformData* data, LRESULT* result)
{
    // Combo-box messages whatever the code; with code 257 the text ones too: the program means
    // the text shown in the box.
    const bool comboMessage = data && data->message >= kFirstComboMessage && data->message <= kLastComboMessage;
    const bool textMessage = data && code == sendMessageCode &&
                             (data->message == WM_GETTEXT || data->message == WM_GETTEXTLENGTH || data->message == WM_SETTEXT);
    // Before the combo's window exists, these messages fall through to the base class like the
    // rest.
    if ((comboMessage || textMessage) && combo->m_hWnd) {
        const LRESULT answer = combo->sendComboMessage(data->message, data->wParam, data->lParam);
        if (result)
            *result = answer;
        return true;
    }
    return CustomToolbarBtn::informBtn(code, data, result);
}

void CustomComboBtn::onSelect(long index)
{
    ztk::auto_ptr<PostOfice::ComboData> record(new PostOfice::ComboData(m_nID));
    record->selection = index;
    PostOfice::sendControlData(PostOfice::getCombosSelectUID(), record);
}

void CustomComboBtn::onSynchro(const ztk::string& text)
{
    // The typed text travels as an item, in the same field that brings the list during Init.
    ztk::auto_ptr<PostOfice::ComboData> record(new PostOfice::ComboData(m_nID));
    record->items.push_back(text);
    PostOfice::sendControlData(PostOfice::getCombosSynchroUID(), record);
}

BOOL CustomComboBtn::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Both execution and state updates of routedId go to the main window, which thus decides
    // whether the command is enabled. Other ids are looked up in this object's own map and routed
    // no further.
    if (id == routedId) {
        CWnd* target = mainWindow();
        return target ? target->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
    }
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

} // namespace Stingray
} // namespace Zfw
