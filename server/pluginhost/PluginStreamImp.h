// The byte stream over a tcp or serial plug-in connection. It hands over the bytes already
// received without waiting (IWaitingBytes), as the plug-ins' reads of time-out 0 do not wait.
#pragma once

#include "EarlyInput.h"
#include "PluginObject.h"

namespace CKavrel {

class ATL_NO_VTABLE PluginStreamImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PluginStreamImp, PluginObject, IKV_Stream, ActiveResourceImp<IKV_Resource>>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_Stream, &IID_IKV_Resource, &IID_IKV_Properties>,
      public IWaitingBytes,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(PluginStreamImp)
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY_IID(IID_IWaitingBytes, IWaitingBytes)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Stream)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PluginStreamImp)
        MULTI_DISPATCH_ENTRY(IKV_Stream, IID_IKV_Stream, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    void FinalRelease() { finalRelease(); }

    STDMETHODIMP Read(IKV_Transaction* transaction, long timeout, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data) override;
    // Under the same admission as a read; a failure closes no transaction.
    STDMETHODIMP TakeWaiting(IKV_Transaction* transaction, long limit, SAFEARRAY** bytes) override;

protected:
    bool looksAtStream() const override { return true; }

private:
    void closeOnError(IKV_Transaction* transaction, const _com_error& error) noexcept;
};

} // namespace CKavrel
