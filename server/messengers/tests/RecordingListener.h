// A dump listener that keeps what it hears; it can be made to block in OnDump until released,
// or to fail.
#pragma once

#include "CKavrel7.h"

#include <kcl/ByteArray.h>

#include <atlcom.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace dumptest {

// One OnDump call. The bytes are a copy, so a record outlives the array the caller passed in.
struct Heard {
    long direction;
    double time;
    std::vector<unsigned char> bytes;
};

class RecordingListener : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public IKV_DumpListener {
public:
    BEGIN_COM_MAP(RecordingListener)
        COM_INTERFACE_ENTRY(IKV_DumpListener)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static ATL::CComPtr<IKV_DumpListener> create()
    {
        // CreateInstance leaves the reference count at zero; the CComPtr made from it takes the
        // first reference, and the object deletes itself when the last pointer lets go.
        ATL::CComObject<RecordingListener>* object = nullptr;
        ATL::CComObject<RecordingListener>::CreateInstance(&object);
        return ATL::CComPtr<IKV_DumpListener>(object);
    }
    // The cast is unchecked, so the pointer must be one that create() returned.
    static RecordingListener& of(IKV_DumpListener* listener) { return *static_cast<RecordingListener*>(listener); }

    // The IDispatch methods are refused: a source has to call OnDump through the interface itself,
    // not late-bound through Invoke.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    STDMETHODIMP OnDump(long direction, double time, SAFEARRAY* data) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Set before the wait below, so that waitEntered returns while the call is still held. It
        // is never reset: later calls to waitEntered succeed at once.
        m_entered = true;
        m_changed.notify_all();
        // The wait gives up m_lock while it blocks; without that, release() and heard() could not
        // get in.
        m_changed.wait(lock, [&] { return !m_blocking; });
        const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(data);
        m_heard.push_back({direction, time, std::vector<unsigned char>(bytes->data(), bytes->data() + bytes->size())});
        m_changed.notify_all();
        // A failing listener has still recorded the dump by now, so tests can count calls that
        // returned E_FAIL.
        return m_failing ? E_FAIL : S_OK;
    }

    void block()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_blocking = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_blocking = false;
        m_changed.notify_all();
    }
    void fail() { m_failing = true; }
    // True once OnDump was entered (within the time).
    bool waitEntered(int ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_entered; });
    }
    // What was heard once `count` records arrived or the time passed.
    std::vector<Heard> waitFor(size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The outcome of the wait is dropped: after a time-out the caller gets fewer than `count`
        // records and has to check the size.
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_heard.size() >= count; });
        return m_heard;
    }
    std::vector<Heard> heard()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_heard;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Heard> m_heard;
    bool m_blocking = false;
    bool m_entered = false;
    bool m_failing = false;
};

} // namespace dumptest
