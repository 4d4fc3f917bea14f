// "CKavrelUI.I2CPinAssignDlg": the pin assignment dialog for scripts. A pin is given as its
// number, negative for an active-low signal; the values stay in the object between shows.
#pragma once

#include "PinAssignment.h"

#include <atlcom.h>

#include <CKavrelUI.h>

// Script object around one pin assignment dialog. The eight pin properties differ only in the
// signal they pass to GetPin or PutPin, so a change to the sign or range rules belongs in those
// two methods.
class ATL_NO_VTABLE CI2CPinAssignDlg
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::CComCoClass<CI2CPinAssignDlg, &CLSID_I2CPinAssignDlg>,
      public ATL::IDispatchImpl<II2CPinAssignDlg, &IID_II2CPinAssignDlg, &LIBID_CKAVRELUILib>
{
public:
    static constexpr ATL::ClassRegistration registration{.description = L"I2CPinAssignDlg Class",
                                                         .progId = L"CKavrelUI.I2CPinAssignDlg.1",
                                                         .versionIndependentProgId = L"CKavrelUI.I2CPinAssignDlg",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CI2CPinAssignDlg)
        COM_INTERFACE_ENTRY(II2CPinAssignDlg)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(get_SCLIn)(long* pVal) override { return GetPin(SclIn, pVal); }
    // A put changes only the stored state; the controls take it over when ShowDialog next opens
    // the dialog.
    STDMETHOD(put_SCLIn)(long newVal) override { return PutPin(SclIn, newVal); }
    STDMETHOD(get_SCLOut)(long* pVal) override { return GetPin(SclOut, pVal); }
    STDMETHOD(put_SCLOut)(long newVal) override { return PutPin(SclOut, newVal); }
    STDMETHOD(get_SDAIn)(long* pVal) override { return GetPin(SdaIn, pVal); }
    STDMETHOD(put_SDAIn)(long newVal) override { return PutPin(SdaIn, newVal); }
    STDMETHOD(get_SDAOut)(long* pVal) override { return GetPin(SdaOut, pVal); }
    STDMETHOD(put_SDAOut)(long newVal) override { return PutPin(SdaOut, newVal); }
    STDMETHOD(get_StaticText)(BSTR* pVal) override;
    STDMETHOD(put_StaticText)(BSTR newVal) override;
    STDMETHOD(ShowDialog)(long* pVal) override;

private:
    // Joins the stored index and level into one signed number; fails with E_FAIL on a null pVal.
    HRESULT GetPin(PinSignal signal, long* pVal);
    // Splits a signed number into index and level. Values outside -kMaxPin to kMaxPin give E_FAIL
    // and change nothing.
    HRESULT PutPin(PinSignal signal, long value);

    // Holds the pin state and the text, not just the window, and so carries them from one
    // ShowDialog to the next. Cancel puts back the pin state the dialog had when it opened.
    CI2CPinAssignmentsDialog m_dialog;
};
