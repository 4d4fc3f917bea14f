// BigInteger ("CKavrel7.BigInteger"): an unsigned integer of a fixed width for scripts.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "ServerPointers.h"
#include "hexbigint.h"

#include <atlcom.h>

#include <memory>

namespace CKavrel {

// Holds one number that is missing at first: until a Create has succeeded, the other number
// operations fail. Each call takes the object's lock for itself, so calls from several threads do
// not mix, but a sequence such as Add and then ToLong is not one step, and another thread can
// change the number in between.
class ATL_NO_VTABLE BigIntegerImp : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public ATL::CComCoClass<BigIntegerImp, &CLSID_BigInteger>,
                                    public ATL::IDispatchImpl<IKV_BigInteger, &IID_IKV_BigInteger, &LIBID_CKavrel7>,
                                    public ATL::ISupportErrorInfoImpl<&IID_IKV_BigInteger> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"BigInteger Class",
                                                         .progId = L"CKavrel7.BigInteger.1",
                                                         .versionIndependentProgId = L"CKavrel7.BigInteger"};

    BEGIN_COM_MAP(BigIntegerImp)
        COM_INTERFACE_ENTRY(IKV_BigInteger)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP get_BitSize(LONG* bitSize) override;
    // Takes 0 up to kMaxWidth * 8 bits; called again, it puts a new number in place of the one
    // there was.
    STDMETHODIMP Create(LONG bitSize) override;
    STDMETHODIMP GetBit(LONG index, LONG* value) override;
    STDMETHODIMP SetBit(LONG index, LONG value) override;
    STDMETHODIMP Assign(VARIANT value) override;
    STDMETHODIMP FromString(BSTR text) override;
    STDMETHODIMP ToLong(LONG* value) override;
    STDMETHODIMP FromLong(LONG value) override;
    STDMETHODIMP ToHexString(BSTR* text) override;
    STDMETHODIMP FromHexString(BSTR text) override;
    STDMETHODIMP ToDecimalString(BSTR* text) override;
    STDMETHODIMP FromDecimalString(BSTR text) override;
    STDMETHODIMP ToBytes(SAFEARRAY** bytes) override;
    STDMETHODIMP FromBytes(SAFEARRAY* bytes) override;
    STDMETHODIMP Add(VARIANT other) override;
    STDMETHODIMP Subtract(VARIANT other) override;

private:
    // Runs an operation under the object's lock with the error road of every operation.
    template <class Operation>
    HRESULT guarded(Operation&& operation) noexcept;
    // The number; EBigInteger "Not initialized." without one.
    const hexbigint& number() const;
    // Lets go of the object that number() referred to, so a reference obtained from number() must
    // not be used after this call.
    void replace(hexbigint number);
    hexbigint fromText(BSTR text) const;
    // Accepts VT_I1, VT_I2, VT_I4, text and objects with IKV_BigInteger, but no arrays, unlike
    // Assign.
    hexbigint operand(const VARIANT& other) const;

    // Null until the first successful Create and not emptied again, as replace only puts a new
    // object in its place.
    std::shared_ptr<hexbigint> m_number;
};

} // namespace CKavrel
