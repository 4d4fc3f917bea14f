/*
 * Moves values between a dialog's controls and its variables, in either direction, and checks them
 * on the way back. UpdateData builds a CDataExchange and runs DoDataExchange, whose DDX calls each
 * look up a control and copy one value. A DDV call checks the value and must directly follow the
 * DDX call for its control, because a failure acts on the last control prepared. A refused value
 * shows a message, returns the focus to that control and throws a user exception, which UpdateData
 * turns into FALSE.
 */
#include "ThreadState.h"

#include <afx/DataExchange.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The messages of refused values.
const char* const kPromptInteger = "Please enter an integer.";
const char* const kPromptNumber = "Please enter a number.";
const char* const kPromptUnsigned = "Please enter a positive integer.";
const char* const kPromptIntegerRange = "Please enter an integer between %s and %s.";
const char* const kPromptNumberRange = "Please enter a number between %s and %s.";
const char* const kPromptMaxChars = "Please enter no more than %d characters.";

// Shows the prompt and fails the exchange.
[[noreturn]] void refuse(CDataExchange* pDX, const CString& prompt)
{
    // The message comes before Fail, because Fail throws. Callers rely on not getting control
    // back, so their variable keeps its old value after a refusal.
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString controlText(HWND control)
{
    CString text;
    CWnd(control).GetWindowText(text);
    return text;
}

// Sets the text only when it differs, so unchanged controls neither flicker nor notify.
void setControlText(HWND control, LPCSTR text)
{
    if (controlText(control) != text)
        ::SetWindowTextA(control, text);
}

bool onlySpaces(const char* rest)
{
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    return *rest == '\0';
}

// Whole-text decimal numbers, surrounding blanks allowed.
bool parseSigned(const CString& text, long long& value)
{
    const char* begin = text;
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old error would spoil
    // a good number.
    errno = 0;
    value = std::strtoll(begin, &end, 10);
    // All three tests are needed: one rejects a text without digits, one overflow and one trailing
    // characters. " 42 " gives 42, while "" and "12x" are refused.
    return end != begin && errno == 0 && onlySpaces(end);
}

bool parseUnsigned(const CString& text, unsigned long long& value)
{
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // strtoull accepts a minus sign and wraps the result, so "-1" would become
    // 18446744073709551615. The sign is therefore looked for first, behind leading blanks.
    if (*begin == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(begin, &end, 10);
    return end != begin && errno == 0 && onlySpaces(end);
}

template <typename Number>
void exchangeSigned(CDataExchange* pDX, int nIDC, Number& value, long long minimum, long long maximum)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        CString text;
        text.Format("%lld", static_cast<long long>(value));
        setControlText(control, text);
        return;
    }
    long long parsed = 0;
    // The text is parsed in the widest type and compared with the limits before the cast, so
    // 3000000000 is refused for a 32-bit int instead of turning negative.
    if (!parseSigned(controlText(control), parsed) || parsed < minimum || parsed > maximum)
        refuse(pDX, kPromptInteger);
    value = static_cast<Number>(parsed);
}

template <typename Number>
void exchangeUnsigned(CDataExchange* pDX, int nIDC, Number& value, unsigned long long maximum)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        CString text;
        text.Format("%llu", static_cast<unsigned long long>(value));
        setControlText(control, text);
        return;
    }
    unsigned long long parsed = 0;
    // There is no lower limit to test, since parseUnsigned has already refused a minus sign.
    if (!parseUnsigned(controlText(control), parsed) || parsed > maximum)
        refuse(pDX, kPromptUnsigned);
    value = static_cast<Number>(parsed);
}

template <typename Number>
void checkRange(CDataExchange* pDX, Number value, Number minimum, Number maximum, const char* format,
                const char* numberFormat)
{
    // Values are checked only when saving, so a variable out of range can still be shown. The test
    // asks for "inside" rather than "outside", which makes a NaN fail too.
    if (!pDX->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    CString low, high, prompt;
    // The limits become text first, so one prompt with two %s serves different number types.
    // Limits 1 and 10 give "Please enter an integer between 1 and 10."
    low.Format(numberFormat, minimum);
    high.Format(numberFormat, maximum);
    prompt.Format(format, static_cast<LPCSTR>(low), static_cast<LPCSTR>(high));
    refuse(pDX, prompt);
}

// Lets UpdateData(FALSE) write the controls of hWnd without their notifications reaching handlers.
class NotifyLockout
{
public:
    // The window locked out before is kept, so when one exchange runs inside another, the inner
    // one restores the outer one's lock.
    explicit NotifyLockout(HWND hWnd)
        : previous_(std::exchange(mfc_internal::threadState().lockoutNotifyWindow, hWnd))
    {
    }
    ~NotifyLockout() { mfc_internal::threadState().lockoutNotifyWindow = previous_; }
    // A copy would restore the previous window a second time, at the wrong moment.
    NotifyLockout(const NotifyLockout&) = delete;
    NotifyLockout& operator=(const NotifyLockout&) = delete;

private:
    HWND previous_;
};

} // namespace

// UpdateData ---------------------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    if (!m_hWnd)
        return FALSE;  // never created: nothing to exchange
    CDataExchange dx(this, bSaveAndValidate);
    // The lockout exists only while writing to the controls. As a local object it ends on each way
    // out, also when an exception passes through.
    std::optional<NotifyLockout> lockout;
    if (!bSaveAndValidate)
        lockout.emplace(m_hWnd);
    try
    {
        DoDataExchange(&dx);
    }
    catch (CUserException* e)
    {
        // Only a refused value ends here as FALSE. Other exceptions, such as the one for a missing
        // control, go on to the caller.
        e->Delete();  // the user has been told
        return FALSE;
    }
    return TRUE;
}

// The base exchanges nothing; a dialog overrides this with its DDX and DDV calls.
void CWnd::DoDataExchange(CDataExchange*) {}

// CDataExchange ------------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(nullptr), m_bEditLastControl(FALSE)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    // A missing control is an error in the dialog or its exchange code, not in the user's input,
    // so it gets a different exception from a refused value.
    if (!control)
        AfxThrowNotSupportedException();
    // Remembers the control for Fail and DDV_MaxChars, which take no control id of their own.
    m_idLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND control = PrepareCtrl(nIDC);
    // This must come after PrepareCtrl, which resets the flag to FALSE.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_idLastControl)
    {
        ::SetFocus(m_idLastControl);
        // Selecting the whole text lets the user type over the refused value; 0 and -1 mean
        // everything. Other controls only get the focus.
        if (m_bEditLastControl)
            ::SendMessageA(m_idLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// DDX ----------------------------------------------------------------------------------------

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The control is attached in the first exchange only. Later ones return before PrepareCtrl, so
    // the last control remembered does not change.
    if (rControl.m_hWnd)
        return;
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(control))
        AfxThrowNotSupportedException();  // another object owns the control
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = controlText(control);
    else
        setControlText(control, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) { exchangeSigned(pDX, nIDC, value, INT_MIN, INT_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) { exchangeSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { exchangeUnsigned(pDX, nIDC, value, UINT_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { exchangeUnsigned(pDX, nIDC, value, ULONG_MAX); }

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        CString text;
        // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
        text.Format("%.15g", value);
        setControlText(control, text);
        return;
    }
    CString text = controlText(control);
    const char* begin = text;
    char* end = nullptr;
    double parsed = std::strtod(begin, &end);
    // strtod also accepts "inf" and "nan", and gives infinity for a number too large, such as
    // 1e999; the finite test refuses them all.
    if (end == begin || !onlySpaces(end) || !std::isfinite(parsed))
        refuse(pDX, kPromptNumber);
    value = parsed;
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    // The value is the button state itself: 0 unchecked, 1 checked, 2 indeterminate.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

namespace {

// A control wrapper of the handle for the call, attached to nothing.
template <class Control>
class Wrapped
{
public:
    explicit Wrapped(HWND hWnd) { control_.m_hWnd = hWnd; }
    // The handle is cleared before control_ is destroyed, so the wrapper's destructor finds no
    // window to act on and the real control lives on.
    ~Wrapped() { control_.m_hWnd = nullptr; }
    Wrapped(const Wrapped&) = delete;
    Wrapped& operator=(const Wrapped&) = delete;
    Control* operator->() { return &control_; }

private:
    Control control_;
};

// The low two bits hold the combo box kind: simple 1, drop-down 2, drop-down list 3. Only the last
// has no edit field.
bool hasEdit(HWND combo) { return (::GetWindowLongPtrA(combo, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST; }

void exchangeComboText(CDataExchange* pDX, int nIDC, CString& value, UINT findMessage)
{
    HWND combo = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        int selection = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
        // A drop-down list gives the text of its selected item. With an edit field the typed text
        // counts, even if an item is selected.
        if (!hasEdit(combo) && selection != CB_ERR)
            Wrapped<CComboBox>(combo)->GetLBText(selection, value);
        else
            value = controlText(combo);
        return;
    }
    // Starting at -1 searches from the first item. CB_FINDSTRING matches a beginning, so "Re"
    // selects "Red"; CB_FINDSTRINGEXACT needs the whole text. Both ignore case.
    int found = static_cast<int>(::SendMessageA(combo, findMessage, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value))));
    // A match is selected. Without one, the text goes into the edit field if there is one;
    // otherwise the selection is cleared, so no stale item stays visible.
    if (found != CB_ERR)
        ::SendMessageA(combo, CB_SETCURSEL, found, 0);
    else if (hasEdit(combo))
        setControlText(combo, value);
    else
        ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

} // namespace

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    exchangeComboText(pDX, nIDC, value, CB_FINDSTRING);
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    exchangeComboText(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND combo = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND list = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        // Emptied first, so a list without a selection gives an empty string and not the
        // variable's old text.
        value.Empty();
        int selection = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
        if (selection != LB_ERR)
            Wrapped<CListBox>(list)->GetText(selection, value);
        return;
    }
    // This matches by beginning, as DDX_CBString does. If nothing matches, -1 clears the
    // selection.
    int found = static_cast<int>(::SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value))));
    ::SendMessageA(list, LB_SETCURSEL, found == LB_ERR ? static_cast<WPARAM>(-1) : found, 0);
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND list = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// DDV ----------------------------------------------------------------------------------------

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Each of these checks passes the printf format of its own number type, because Format cannot
    // see the types of its arguments.
    checkRange(pDX, value, minVal, maxVal, kPromptIntegerRange, "%d");
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    checkRange(pDX, value, minVal, maxVal, kPromptIntegerRange, "%u");
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    checkRange(pDX, value, minVal, maxVal, kPromptIntegerRange, "%ld");
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    checkRange(pDX, value, minVal, maxVal, kPromptIntegerRange, "%lu");
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    // %g shows the limits with six significant digits, while the comparison uses their full
    // values.
    checkRange(pDX, value, minVal, maxVal, kPromptNumberRange, "%g");
}

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate)
    {
        // When writing, the limit goes to the edit control itself, which then stops further
        // typing. This reaches only a control prepared by PrepareEditCtrl, so a combo box
        // exchanged just before gets no limit.
        if (pDX->m_idLastControl && pDX->m_bEditLastControl)
            ::SendMessageA(pDX->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        return;
    }
    // The text is checked again when saving, since EM_LIMITTEXT does not shorten a text set by the
    // program. With nChars 8, eight characters pass and nine are refused.
    if (value.GetLength() <= nChars)
        return;
    CString prompt;
    prompt.Format(kPromptMaxChars, nChars);
    refuse(pDX, prompt);
}
