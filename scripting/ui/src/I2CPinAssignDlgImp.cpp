/*
 * Translates between the signed pin numbers a script uses and the list index and level the pin
 * dialog keeps for each signal. The getters and putters work straight on the state of the dialog
 * member, so values put before ShowDialog are what the dialog opens with, and values read
 * afterwards are what it left behind.
 */
#include "I2CPinAssignDlgImp.h"

#include "AnsiText.h"
#include "UIModule.h"

#include <cstdlib>

HRESULT CI2CPinAssignDlg::GetPin(PinSignal signal, long* pVal)
{
    return guardedCall([&] {
        if (!pVal)
            return E_FAIL;
        // An active-low signal on pin 9 reads as -9, an active-high one as 9.
        const long pin = PinOfIndex(signal, m_dialog.m_state.index[signal]);
        *pVal = m_dialog.m_state.level[signal] == kActiveLow ? -pin : pin;
        return S_OK;
    });
}

HRESULT CI2CPinAssignDlg::PutPin(PinSignal signal, long value)
{
    return guardedCall([&] {
        // Checked before anything is stored, so a refused value leaves both level and index as
        // they were.
        if (value > kMaxPin || value < -kMaxPin)
            return E_FAIL;
        // A positive pin keeps the signal's level; only a negative one marks it active low.
        if (value < 0)
            m_dialog.m_state.level[signal] = kActiveLow;
        m_dialog.m_state.index[signal] = IndexOfPin(signal, static_cast<int>(std::labs(value)));
        return S_OK;
    });
}

STDMETHODIMP CI2CPinAssignDlg::get_StaticText(BSTR* pVal)
{
    return guardedCall([&] { return toBstr(m_dialog.m_strStaticText, pVal) == S_OK ? S_OK : E_FAIL; });
}

STDMETHODIMP CI2CPinAssignDlg::put_StaticText(BSTR newVal)
{
    return guardedCall([&] {
        m_dialog.m_strStaticText = fromBstr(newVal);
        return S_OK;
    });
}

STDMETHODIMP CI2CPinAssignDlg::ShowDialog(long* pVal)
{
    return guardedCall([&] {
        if (!pVal)
            return E_FAIL;
        // DoModal gives -1 when the dialog cannot be created; *pVal is then left untouched.
        INT_PTR result = m_dialog.DoModal();
        if (result == -1)
            return E_FAIL;
        *pVal = static_cast<long>(result);
        return S_OK;
    });
}
