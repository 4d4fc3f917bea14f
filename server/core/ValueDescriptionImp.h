// ValueDescription ("CKavrel7.ValueDescription"): the record that describes one parameter or
// result of a command. Its fields are plain stores, written by the one command that owns it.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"

#include <atlcom.h>

namespace CKavrel {

// ATL_NO_VTABLE means that the constructor and destructor of this class must not call virtual
// methods; objects are made through ATL::CComObject, which supplies IUnknown. The multi-thread
// model makes the reference count atomic but does not guard the fields.
class ATL_NO_VTABLE ValueDescriptionImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<ValueDescriptionImp, &CLSID_ValueDescription>,
      public ATL::IDispatchImpl<IKV_ValueDescription, &IID_IKV_ValueDescription, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_ValueDescription> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"ValueDescription Class",
                                                         .progId = L"CKavrel7.ValueDescription.1",
                                                         .versionIndependentProgId = L"CKavrel7.ValueDescription",
                                                         .appIdValue = true};

    // QueryInterface answers from this map, so another interface among the bases stays unreachable
    // until it has an entry here.
    BEGIN_COM_MAP(ValueDescriptionImp)
        COM_INTERFACE_ENTRY(IKV_ValueDescription)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    ~ValueDescriptionImp();

    STDMETHODIMP get_Name(BSTR* name) override;
    STDMETHODIMP put_Name(BSTR name) override;
    STDMETHODIMP get_Type(LONG* type) override;
    STDMETHODIMP put_Type(LONG type) override;
    STDMETHODIMP get_MinValue(double* value) override;
    STDMETHODIMP put_MinValue(double value) override;
    STDMETHODIMP get_MaxValue(double* value) override;
    STDMETHODIMP put_MaxValue(double value) override;
    STDMETHODIMP get_IsArray(VARIANT_BOOL* value) override;
    STDMETHODIMP put_IsArray(VARIANT_BOOL value) override;
    STDMETHODIMP get_AllowEmpty(VARIANT_BOOL* value) override;
    STDMETHODIMP put_AllowEmpty(VARIANT_BOOL value) override;
    STDMETHODIMP get_IsOptional(VARIANT_BOOL* value) override;
    STDMETHODIMP put_IsOptional(VARIANT_BOOL value) override;
    STDMETHODIMP get_IsRepeatable(VARIANT_BOOL* value) override;
    STDMETHODIMP put_IsRepeatable(VARIANT_BOOL value) override;

private:
    // T is deduced from both arguments, so the out-pointer's type must match the field's exactly.
    // The body is in the .cpp file, where the getters that use it are.
    template <class T>
    HRESULT read(T* out, const T& field) noexcept;

    // Owned by the object and freed in the destructor. It is null until a name is put; get_Name
    // then succeeds with a null BSTR.
    BSTR m_name = nullptr;
    // Starts at the lowest type that put_Type accepts, so get_Type yields 1 to 6 even before a
    // type is put.
    LONG m_type = 1;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    // The flags are stored as given: a caller that puts 1 instead of VARIANT_TRUE (-1) reads 1
    // back.
    VARIANT_BOOL m_allowEmpty = VARIANT_FALSE;
    VARIANT_BOOL m_isArray = VARIANT_FALSE;
    VARIANT_BOOL m_isOptional = VARIANT_FALSE;
    VARIANT_BOOL m_isRepeatable = VARIANT_FALSE;
};

} // namespace CKavrel
