// The other ends of the DDC links under test, in process: a scripted messenger feature (the
// "Dependency" of a DDC2Bi messenger, or the plug-in DDC object that a fake DDC factory makes)
// and a chip component holding them.
#pragma once

#include "ChainFakes.h"

#include <deque>
#include <functional>

namespace chaintest {

// Records every call as a line ("Send C2 00 00 02", "Receive 100", "Join",
// "SetI2CAddress 238"); answers the queued replies, then the peer's answer to the last message
// sent (when it has a peer), then empty arrays.
class ATL_NO_VTABLE ScriptedMessenger
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<ScriptedMessenger, CKavrel::FeatureImp, IKV_Messenger, IKV_DDC, IKV_DDCSettings,
                                     IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(ScriptedMessenger)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_DDC)
        COM_INTERFACE_ENTRY(IKV_DDCSettings)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedMessenger)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DDC, IID_IKV_DDC, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_DDCSettings, IID_IKV_DDCSettings, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP SendMessage(IKV_Transaction*, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override { return (*size = maxSize), S_OK; }
    STDMETHODIMP MaxReceiveSize(long* size) override { return (*size = maxSize), S_OK; }
    STDMETHODIMP Send(IKV_Transaction*, SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP Receive(IKV_Transaction*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetFrequency(IKV_Transaction*, long value) override { return record(L"SetFrequency " + std::to_wstring(value)); }
    STDMETHODIMP SetI2CAddress(IKV_Transaction*, long value) override { return record(L"SetI2CAddress " + std::to_wstring(value)); }
    // Refused, as the plug-in DDC object refuses it.
    STDMETHODIMP SetChecksumAlgorithm(IKV_Transaction*, long) override { return E_INVALIDARG; }
    STDMETHODIMP Frequency(long*) override { return E_NOTIMPL; }
    STDMETHODIMP I2CAddress(long*) override { return E_NOTIMPL; }
    STDMETHODIMP ChecksumAlgorithm(long*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return record(L"Join"); }

    std::wstring take();

    std::deque<std::vector<unsigned char>> replies;
    std::function<std::vector<unsigned char>(const std::vector<unsigned char>& sent)> peer;
    std::vector<unsigned char> lastSent;
    std::vector<VARTYPE> sentTypes;
    std::vector<long> receiveTimeouts;
    long maxSize = 127;
    bool failNext = false;

private:
    HRESULT record(const std::wstring& line);
    std::wstring m_log;
};

// A willing chip's answer to an SMT message: handle 5 for an open, a close reply to a close,
// a data reply carrying `data` to data.
std::vector<unsigned char> willingSmtChip(const std::vector<unsigned char>& sent,
                                          const std::vector<unsigned char>& data = {});

// The PC's DDC factory: makes the messenger it was given.
class ATL_NO_VTABLE FakeDDCFactory : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                     public CKavrel::CMultiDispatch<FakeDDCFactory, CKavrel::FeatureImp, IKV_DDCFactory>,
                                     public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FakeDDCFactory)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_DDCFactory)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FakeDDCFactory)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_DDCFactory, IID_IKV_DDCFactory, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Create(IKV_QueryProperty*, IKV_DDC** ddc) override
    {
        *ddc = made;
        if (made)
            made.AddRef();
        return S_OK;
    }

    IKV_DDCPtr made;
};

// A chip component with the scripted messenger "inner" and a connector "conn" whose bus has
// the DDC factory making it; "DDC2BI3" links get "Dependency" = "inner", "DDCIn" links
// "PhysicalConnector" = "conn".
struct DDCChip {
    explicit DDCChip(const wchar_t* creationKey);
    ~DDCChip();

    IKV_ElectronicComponentPtr component;
    ATL::CComObject<ScriptedMessenger>* inner = nullptr;
    ATL::CComObject<FakeConnector>* connector = nullptr;
    IKV_ElectronicComponentFeaturePtr innerHolder, connectorHolder, factoryHolder, link;
};

} // namespace chaintest
