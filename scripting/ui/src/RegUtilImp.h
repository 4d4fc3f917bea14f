// "CKavrelUI.RegUtil": text values that scripts keep between runs, under the current user's
// root for user keys.
#pragma once

#include <afxwin.h>

#include <atlcom.h>

#include <CKavrelUI.h>

// Holds a registry path as its only state, and the set and get calls work on whichever key that
// path names at the time. A script normally picks its own subkey first; until it does, values go
// directly under the root.
class ATL_NO_VTABLE CRegUtil : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::CComCoClass<CRegUtil, &CLSID_RegUtil>,
                               public ATL::IDispatchImpl<IRegUtil, &IID_IRegUtil, &LIBID_CKAVRELUILib>
{
public:
    // The apartment model goes with CComSingleThreadModel above, whose reference count isn't
    // interlocked.
    static constexpr ATL::ClassRegistration registration{.description = L"RegUtil Class",
                                                         .progId = L"CKavrelUI.RegUtil.1",
                                                         .versionIndependentProgId = L"CKavrelUI.RegUtil",
                                                         .threadingModel = L"Apartment"};
    // The closing backslash lets a key name be appended as it is.
    static constexpr const char* kRoot = "Software\\Orvane\\KavrelGUI\\UserKeys\\";

    BEGIN_COM_MAP(CRegUtil)
        COM_INTERFACE_ENTRY(IRegUtil)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(SetParentKey)(BSTR name) override;
    STDMETHOD(SetRegValue)(BSTR strName, BSTR strValue) override;
    // On success the caller owns the returned string and must free it, as usual for a COM out
    // parameter.
    STDMETHOD(GetRegValue)(BSTR strName, BSTR* value) override;

private:
    CString m_strKeyPath = kRoot;
};
