/*
 * Carries the items and the selection of the two choice dialogs between their ChoiceState and the
 * page's control. Both classes forward to the same templates and differ there by control id,
 * template id and table of window messages. An item or selection set from outside goes into the
 * state first, and into the control only while the page is current; otherwise build puts the whole
 * state into the page later. readBack takes the user's choice back into the state, which is all
 * that the getters read.
 */
#include "ChoiceDlgs.h"

#include "resource.h"

namespace {

// The messages of a list control: a drop-down list's or a list box's.
struct ListMessages {
    UINT getCount, addString, setCurSel, getCurSel, getTextLen, getText;
};
// The initialisers follow the field order of ListMessages; all fields are UINT, so a swapped pair
// would still compile and send the wrong message.
constexpr ListMessages kComboMessages{CB_GETCOUNT, CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT};
constexpr ListMessages kListMessages{LB_GETCOUNT, LB_ADDSTRING, LB_SETCURSEL, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT};

// Holds only a pointer and a reference, so it is made on the spot for each use. The message table
// must outlive it, which the two constants above do.
class ListControl
{
public:
    ListControl(CWnd* control, const ListMessages& messages) : m_control(control), m_messages(messages) {}

    int count() const { return static_cast<int>(send(m_messages.getCount)); }
    void add(const CString& item) { send(m_messages.addString, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(item))); }
    void select(int index) { send(m_messages.setCurSel, index); }
    int selected() const { return static_cast<int>(send(m_messages.getCurSel)); }
    CString itemText(int index) const
    {
        // The length leaves out the terminating zero, hence one more in the buffer. A bad index
        // gives a negative length (LB_ERR or CB_ERR) and so an empty text.
        CString text;
        LRESULT length = send(m_messages.getTextLen, index);
        if (length < 0)
            return text;
        send(m_messages.getText, index, reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(length) + 1)));
        text.ReleaseBuffer();
        return text;
    }
    // The text alone, no item selected.
    void showText(const CString& text)
    {
        // Clearing the selection of a combo box also clears its edit field, so the text must be
        // set after it.
        select(-1);
        m_control->SetWindowText(text);
    }

    // Items, in list order, then the selection: -2 gives the text, an index below the count
    // selects it (-1 nothing), any other the first item.
    void fill(const ChoiceState& state)
    {
        // The items go in first because the index is checked against count(). With three items,
        // index 1 selects the second, -1 selects nothing and 5 falls back to the first.
        for (const CString& item : state.m_items)
            add(item);
        if (state.m_nSelectionIndex == -2)
            showText(state.m_strSelectionText);
        else if (state.m_nSelectionIndex < count())
            select(state.m_nSelectionIndex);
        else
            select(0);
    }

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // The ANSI call matches the LPCSTR and the char buffer that add and itemText pass as
        // lParam.
        return ::SendMessageA(m_control->GetSafeHwnd(), message, wParam, lParam);
    }

    CWnd* m_control;
    const ListMessages& m_messages;
};

// The page's list, the page's static text and the build both classes share.
template <class Dialog>
void buildChoicePage(Dialog& dialog, UINT templateId, int textId, int listId, const ListMessages& messages)
{
    // A current page is kept only while its control holds as many items as the state; a differing
    // count leads to a new build.
    if (dialog.isPageCurrent() &&
        ListControl(dialog.pageItem(listId), messages).count() == static_cast<int>(dialog.m_items.size()))
        return;
    dialog.beginBuild();
    if (!dialog.m_pFrame->ShowPage(templateId))
    {
        // endBuild is not reached on this path, so redrawing is turned on again here.
        dialog.m_pFrame->SetRedraw(TRUE);
        return;
    }
    dialog.takePageId();
    dialog.pageItem(textId)->SetWindowText(dialog.m_strStaticText);
    ListControl(dialog.pageItem(listId), messages).fill(dialog);
    dialog.endBuild();
}

template <class Dialog>
HRESULT addChoiceItem(Dialog& dialog, BSTR newVal, int listId, const ListMessages& messages)
{
    return guardedCall([&] {
        CString item = fromBstr(newVal);
        // Recording the item before adding it to the control keeps both counts equal, which
        // buildChoicePage relies on to keep the page.
        dialog.addItem(item);
        if (dialog.isPageCurrent())
            ListControl(dialog.pageItem(listId), messages).add(item);
        return S_OK;
    });
}

template <class Dialog>
HRESULT putSelectionText(Dialog& dialog, BSTR newVal, int listId, const ListMessages& messages)
{
    return guardedCall([&] {
        dialog.m_strSelectionText = fromBstr(newVal);
        // Set together with the text, so that a later fill shows the text and not an index chosen
        // earlier.
        dialog.m_nSelectionIndex = -2;
        if (dialog.isPageCurrent())
        {
            ListControl(dialog.pageItem(listId), messages).showText(dialog.m_strSelectionText);
            dialog.m_pFrame->CurrentPage()->Invalidate();
        }
        return S_OK;
    });
}

template <class Dialog>
HRESULT putSelectionIndex(Dialog& dialog, long newVal, int listId, const ListMessages& messages)
{
    return guardedCall([&] {
        // Stored as given, without a range check; only fill compares it with the number of items.
        dialog.m_nSelectionIndex = newVal;
        if (dialog.isPageCurrent())
            ListControl(dialog.pageItem(listId), messages).select(newVal);
        return S_OK;
    });
}

HRESULT answerLong(long* out, long value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

} // namespace

STDMETHODIMP CComboDlg::get_SelectionText(BSTR* pVal)
{
    return guardedCall([&] { return toBstr(m_strSelectionText, pVal); });
}
STDMETHODIMP CComboDlg::put_SelectionText(BSTR newVal) { return putSelectionText(*this, newVal, IDC_COMBO, kComboMessages); }
STDMETHODIMP CComboDlg::get_SelectionIndex(long* pVal)
{
    return guardedCall([&] { return answerLong(pVal, m_nSelectionIndex); });
}
STDMETHODIMP CComboDlg::put_SelectionIndex(long newVal)
{
    return putSelectionIndex(*this, newVal, IDC_COMBO, kComboMessages);
}
STDMETHODIMP CComboDlg::AddComboItem(BSTR newVal) { return addChoiceItem(*this, newVal, IDC_COMBO, kComboMessages); }

int CComboDlg::staticTextId() const { return IDC_COMBO_TEXT; }

void CComboDlg::build() { buildChoicePage(*this, IDD_COMBO_PAGE, IDC_COMBO_TEXT, IDC_COMBO, kComboMessages); }

void CComboDlg::readBack()
{
    CWnd* combo = pageItem(IDC_COMBO);
    // The edit field can hold a typed text that is no item. The text is then kept as typed, while
    // the index becomes -1.
    combo->GetWindowText(m_strSelectionText);
    m_nSelectionIndex = ListControl(combo, kComboMessages).selected();
    if (m_nSelectionIndex < 0)
        m_nSelectionIndex = -1;
}

STDMETHODIMP CListDlg::get_SelectionText(BSTR* pVal)
{
    return guardedCall([&] { return toBstr(m_strSelectionText, pVal); });
}
STDMETHODIMP CListDlg::put_SelectionText(BSTR newVal) { return putSelectionText(*this, newVal, IDC_LIST, kListMessages); }
STDMETHODIMP CListDlg::get_SelectionIndex(long* pVal)
{
    return guardedCall([&] { return answerLong(pVal, m_nSelectionIndex); });
}
STDMETHODIMP CListDlg::put_SelectionIndex(long newVal)
{
    return putSelectionIndex(*this, newVal, IDC_LIST, kListMessages);
}
STDMETHODIMP CListDlg::AddListItem(BSTR newVal) { return addChoiceItem(*this, newVal, IDC_LIST, kListMessages); }

int CListDlg::staticTextId() const { return IDC_LIST_TEXT; }

void CListDlg::build() { buildChoicePage(*this, IDD_LIST_PAGE, IDC_LIST_TEXT, IDC_LIST, kListMessages); }

void CListDlg::readBack()
{
    ListControl list(pageItem(IDC_LIST), kListMessages);
    m_nSelectionIndex = list.selected();
    if (m_nSelectionIndex < 0)
        m_nSelectionIndex = -1;
    // The window text of a list box is not its selected item, so the text is fetched by index;
    // with nothing selected it becomes empty.
    m_strSelectionText = m_nSelectionIndex >= 0 && m_nSelectionIndex < list.count() ? list.itemText(m_nSelectionIndex) : CString();
}
