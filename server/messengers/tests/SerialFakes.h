// The neighbours of the serial-one links under test, in process: a byte line whose bytes the
// test feeds (each run due after a delay, reads waiting as a port does), and a messenger
// feature whose answers the test supplies.
#pragma once

#include "CKavrel7.h"
#include "EarlyInput.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace serialtest {

using Bytes = std::vector<unsigned char>;

// A connected stream feature: reads take the fed bytes that are due, waiting up to their
// time-out (then 0x800455F0, nothing consumed); TakeWaiting hands over those due now, as a
// stream-in link does; writes are kept. Its properties serve as the line settings of a plug-in
// connection.
class ATL_NO_VTABLE ByteLine : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                               public CKavrel::CMultiDispatch<ByteLine, CKavrel::FeatureImp, IKV_Stream, IKV_Resource>,
                               public CKavrel::IWaitingBytes,
                               public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(ByteLine)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY_IID(CKavrel::IID_IWaitingBytes, CKavrel::IWaitingBytes)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ByteLine)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Stream, IID_IKV_Stream, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction*, long timeout, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, long timeout, SAFEARRAY* data) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;
    STDMETHODIMP TakeWaiting(IKV_Transaction*, long limit, SAFEARRAY** bytes) override;

    // The bytes arrive `delayMs` from now (after what was fed before).
    void feed(const Bytes& bytes, long delayMs = 0);
    // The bytes arrive when a read asks for exactly `count` bytes.
    void feedOnRead(const Bytes& bytes, long count);
    // The bytes fed but not read yet.
    size_t pending();
    std::vector<Bytes> takeWritten();
    // "count/timeout" of every read since the last take, space-separated.
    std::wstring takeReads();

    // The reads after the first `failAfter` fail with this code (S_OK: none).
    HRESULT failReads = S_OK;
    int failAfter = 0;
    int joins = 0;
    // TakeWaiting calls.
    int takes = 0;

private:
    using Clock = std::chrono::steady_clock;
    struct Run {
        Bytes bytes;
        Clock::time_point due;
    };
    size_t dueCount(Clock::time_point now) const;
    // The first `count` bytes fed, which must be there; under the lock.
    Bytes takeFirst(size_t count);

    std::mutex m_lock;
    std::deque<Run> m_runs;
    Bytes m_onRead;
    long m_onReadCount = -1;
    int m_readCount = 0;
    std::vector<Bytes> m_written;
    std::wstring m_reads;
};

// A messenger feature ("FeatureType" "Messenger"): every sent message goes to `answer`, whose
// result the next receive returns; `failNext` fails the next call.
class ATL_NO_VTABLE FakeMessenger : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public CKavrel::CMultiDispatch<FakeMessenger, CKavrel::FeatureImp, IKV_Messenger, IKV_Resource>,
                                    public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FakeMessenger)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FakeMessenger)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();
    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP SendMessage(IKV_Transaction*, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    std::function<Bytes(const Bytes&)> answer = [](const Bytes& sent) { return sent; };
    std::vector<Bytes> sent;
    HRESULT failNext = S_OK;
    int joins = 0;

private:
    HRESULT takeFailure();
    Bytes m_answer;
};

// A new feature of class T with the uid, held by `holder`.
template <class T>
ATL::CComObject<T>* newFeature(const wchar_t* uid, IKV_ElectronicComponentFeaturePtr& holder)
{
    ATL::CComObject<T>* object = nullptr;
    ATL::CComObject<T>::CreateInstance(&object);
    holder = static_cast<IKV_ElectronicComponentFeature*>(object);
    holder->put_Uid(_bstr_t(uid));
    return object;
}

// A frame of the payload: length, payload, checksum.
Bytes frameOf(const Bytes& payload);

} // namespace serialtest
