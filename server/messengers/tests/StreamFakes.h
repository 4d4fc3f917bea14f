// The other end of a stream-in link under test, in process: the chip's connector shares its bus
// with a "PC" connector, whose component holds a stream factory that makes a scripted stream.
#pragma once

#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <string>
#include <vector>

namespace streamtest {

// The plug-in stream object's stand-in: records "Write 01 02", "Read 3", "Join"; reads 0xB0, 0xB1, ...
class ATL_NO_VTABLE ScriptedStream : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                     public CKavrel::CMultiDispatch<ScriptedStream, IKV_Stream, IKV_Resource> {
public:
    BEGIN_COM_MAP(ScriptedStream)
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Stream)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedStream)
        MULTI_DISPATCH_ENTRY(IKV_Stream, IID_IKV_Stream, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Read(IKV_Transaction*, long timeout, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, long timeout, SAFEARRAY* data) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    std::wstring take();
    // The next call fails with this code (S_OK: none).
    HRESULT failNext = S_OK;

private:
    HRESULT record(const std::wstring& line);
    std::wstring m_log;
};

// A connector whose bus partners the test lists.
class ATL_NO_VTABLE BusConnector : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                   public CKavrel::CMultiDispatch<BusConnector, CKavrel::FeatureImp, IKV_Connector>,
                                   public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(BusConnector)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Connector)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(BusConnector)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Connector, IID_IKV_Connector, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP get_BusId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BusId(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectedConnectors(VARIANT_BOOL, SAFEARRAY** connectors) override;
    STDMETHODIMP FindConnectedFeature(SAFEARRAY*, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectedFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }

    std::vector<IKV_ElectronicComponentFeaturePtr> partners;
};

// The PC's stream factory: makes the object it was given and keeps the "address" and "port"
// of the properties it was asked with.
class ATL_NO_VTABLE FakeStreamFactory : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                        public CKavrel::CMultiDispatch<FakeStreamFactory, CKavrel::FeatureImp, IKV_StreamFactory>,
                                        public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FakeStreamFactory)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_StreamFactory)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FakeStreamFactory)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_StreamFactory, IID_IKV_StreamFactory, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_Stream** stream) override;

    IKV_StreamPtr made;
    // When set, Create is this factory's.
    IKV_StreamFactoryPtr delegate;
    std::wstring asked;
    int creations = 0;
};

// A chip component with the connector "conn" and the link of `creationKey` on it; the PC
// component holds "pc-conn" (the bus partner) and a TCP "StreamOut" factory on it.
struct Board {
    explicit Board(const wchar_t* creationKey);
    ~Board();

    IKV_ElectronicComponentPtr chip;
    IKV_ElectronicComponentPtr pc;
    ATL::CComObject<BusConnector>* connector = nullptr;
    ATL::CComObject<BusConnector>* pcConnector = nullptr;
    ATL::CComObject<FakeStreamFactory>* factory = nullptr;
    ATL::CComObject<ScriptedStream>* stream = nullptr;
    IKV_ElectronicComponentFeaturePtr link;
    std::vector<IKV_ElectronicComponentFeaturePtr> held;
    IKV_StreamPtr streamHolder;
};

} // namespace streamtest
