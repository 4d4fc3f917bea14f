// The other ends of the print filter, poller and mailbox under test, in process and safe to
// call from several threads: a messenger feature answering scripted replies, a memory-accessor
// feature holding a mailbox block, and a print listener that keeps what it hears.
#pragma once

#include "ChainFakes.h"
#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace inboxtest {

// One answer of the scripted messenger: bytes of `type` after `delayMs`, or a failure.
struct Reply {
    std::vector<unsigned char> bytes;
    DWORD delayMs = 0;
    HRESULT failure = S_OK;
    VARTYPE type = VT_UI1;
};

class ATL_NO_VTABLE ScriptedInbox
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<ScriptedInbox, CKavrel::FeatureImp, IKV_Messenger, IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(ScriptedInbox)
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedInbox)
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP SendMessage(IKV_Transaction*, long timeout, SAFEARRAY* message) override;
    // The queued replies in order, then `whenEmpty` (a time-out failure unless set).
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override { return (*size = 60), S_OK; }
    STDMETHODIMP MaxReceiveSize(long* size) override { return (*size = 61), S_OK; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    void queue(Reply reply);
    void setWhenEmpty(Reply reply);
    // The sent messages as hex lines ("Send 01 02").
    std::vector<std::wstring> sent();
    // The time-out of each receive, and its start on the precise clock.
    std::vector<long> receiveTimeouts();
    std::vector<double> receiveTimes();
    int joins();
    // True once `count` receives were made within the time.
    bool waitForReceives(size_t count, int ms);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Reply> m_replies;
    Reply m_whenEmpty{{}, 0, static_cast<HRESULT>(0x800455F0)};
    std::vector<std::wstring> m_sent;
    std::vector<long> m_timeouts;
    std::vector<double> m_times;
    int m_joins = 0;
};

// A chip's memory holding the 188-byte mailbox block at `base`. It records each write as a
// line ("Write +28 01 00 00 00", empty elements as "--"), and each read's time; the state
// word (offset 28) reads 3 from the `readyAfter`-th read on, if set.
class ATL_NO_VTABLE ScriptedMemory
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<ScriptedMemory, CKavrel::FeatureImp, IKV_MemoryAccessor, IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(ScriptedMemory)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedMemory)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction*, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long*) override { return E_NOTIMPL; }
    STDMETHODIMP put_StartMemory(long) override { return E_NOTIMPL; }
    STDMETHODIMP get_EndMemory(long*) override { return E_NOTIMPL; }
    STDMETHODIMP put_EndMemory(long) override { return E_NOTIMPL; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return ++joins, S_OK; }

    std::wstring takeWrites();

    long base = 0x1F000;
    std::vector<unsigned char> block = std::vector<unsigned char>(188, 0);
    std::optional<int> readyAfter;
    // Reads answer this many elements, when set.
    std::optional<long> readSize;
    // The write of this index (from 0) fails with E_ACCESSDENIED.
    std::optional<int> failingWrite;
    std::vector<double> readTimes;
    int joins = 0;

private:
    std::wstring m_writes;
    int m_writeCount = 0;
};

// A memory-accessor feature over a plug-in memory object that it holds: what a chip's memory
// feature will be once it exists.
class ATL_NO_VTABLE HeldMemory
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<HeldMemory, CKavrel::FeatureImp, IKV_MemoryAccessor, IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(HeldMemory)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(HeldMemory)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override
    {
        return memory->Read(transaction, address, count, data);
    }
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override
    {
        return memory->Write(transaction, address, data);
    }
    STDMETHODIMP get_StartMemory(long* address) override { return memory->get_StartMemory(address); }
    STDMETHODIMP put_StartMemory(long address) override { return memory->put_StartMemory(address); }
    STDMETHODIMP get_EndMemory(long* address) override { return memory->get_EndMemory(address); }
    STDMETHODIMP put_EndMemory(long address) override { return memory->put_EndMemory(address); }
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return IKV_ResourcePtr(memory)->JoinTransaction(transaction);
    }

    IKV_MemoryAccessorPtr memory;
};

// Keeps the lines it hears; it can be made to fail.
class ATL_NO_VTABLE PrintRecorder : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public CKavrel::CMultiDispatch<PrintRecorder, IKV_PrintListener> {
public:
    BEGIN_COM_MAP(PrintRecorder)
        COM_INTERFACE_ENTRY(IKV_PrintListener)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(PrintRecorder)
        MULTI_DISPATCH_ENTRY(IKV_PrintListener, IID_IKV_PrintListener, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    static ATL::CComPtr<IKV_PrintListener> create();
    static PrintRecorder& of(IKV_PrintListener* listener) { return *static_cast<PrintRecorder*>(listener); }

    STDMETHODIMP OnPrint(BSTR text) override;

    // What was heard once `count` lines arrived or the time passed.
    std::vector<std::wstring> waitFor(size_t count, int ms = 5000);
    std::vector<std::wstring> heard();
    void fail() { m_failing = true; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::wstring> m_heard;
    bool m_failing = false;
};

// A chip component with the scripted feature "inner" of class T and the link of the creation
// key, whose "Dependency" is "inner".
template <class T>
struct LinkChip {
    explicit LinkChip(const wchar_t* creationKey)
    {
        ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
        ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
        component = static_cast<IKV_ElectronicComponent*>(chip);
        inner = chaintest::makeFeature<T>(L"inner", innerHolder);
        link = IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(creationKey)));
        link->put_Uid(_bstr_t(L"link"));
        IKV_PropertiesPtr(link)->SetProperty(_bstr_t(L"Dependency"), _bstr_t(L"inner"));
        chip->AddFeature(innerHolder);
        chip->AddFeature(link);
        inner->Connect();
    }
    ~LinkChip()
    {
        link->Disconnect();
        if (const IKV_DisposablePtr disposable = component)
            disposable->Dispose();
    }

    IKV_ElectronicComponentPtr component;
    ATL::CComObject<T>* inner = nullptr;
    IKV_ElectronicComponentFeaturePtr innerHolder, link;
};

// The bytes 0x0D, the format's characters, a 0 byte, then the packed values.
std::vector<unsigned char> printMessage(const std::string& format, const std::vector<unsigned char>& values = {});

} // namespace inboxtest
