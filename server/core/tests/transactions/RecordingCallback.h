// A client's transaction callback for the tests: records each call (the transaction's id and
// the status it reads then) and can run a check of its own inside the call.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"

#include <atlcom.h>

#include <condition_variable>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace txtest {

// One recorded call. A field stays -1 when its value could not be read.
struct Heard {
    LONG id;
    LONG status;
};

// The thread that delivers calls appends to m_heard while test threads read it, so m_lock guards
// the list and the action. Each recorded call signals m_changed, which wakes waitFor.
class ATL_NO_VTABLE RecordingCallback
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::IDispatchImpl<IKV_TransactionCallback, &IID_IKV_TransactionCallback, &LIBID_CKavrel7> {
public:
    BEGIN_COM_MAP(RecordingCallback)
        COM_INTERFACE_ENTRY(IKV_TransactionCallback)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static ATL::CComPtr<RecordingCallback> create(HRESULT answer = S_OK)
    {
        ATL::CComObject<RecordingCallback>* object = nullptr;
        ATL::CComObject<RecordingCallback>::CreateInstance(&object);
        ATL::CComPtr<RecordingCallback> callback(object);
        // Set before anybody else knows the object and not changed afterwards, so OnNewTransaction
        // reads it without the lock.
        callback->m_answer = answer;
        return callback;
    }

    // Runs inside every call, before it is recorded.
    void onCall(std::function<void(IKV_Transaction*)> action)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Does not wait for a call in progress: one that has already copied the previous action
        // still runs it.
        m_action = std::move(action);
    }

    // The action is copied under the lock but run outside it, so it may block for long or use this
    // callback's other methods without a deadlock.
    STDMETHODIMP OnNewTransaction(IKV_Transaction* transaction) override
    {
        std::function<void(IKV_Transaction*)> action;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            action = m_action;
        }
        if (action)
            action(transaction);
        Heard heard{-1, -1};
        ATL::CComPtr<IKV_TransactionId> id;
        if (transaction && SUCCEEDED(transaction->QueryInterface(IID_IKV_TransactionId, reinterpret_cast<void**>(&id))))
            id->get_Id(&heard.id);
        // Read after the action. If the transaction was closed while the action ran, 2 is recorded
        // and not the 1 it had when the call began.
        if (transaction)
            transaction->get_Status(&heard.status);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_heard.push_back(heard);
        }
        // Notified after the lock is released, so that a woken waiter can take it at once.
        m_changed.notify_all();
        return m_answer;
    }

    std::vector<Heard> heard()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A copy, so the caller can walk through it while more calls arrive.
        return m_heard;
    }
    // How many calls were about the transaction with this id.
    size_t countFor(LONG id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t count = 0;
        for (const Heard& heard : m_heard)
            count += heard.id == id;
        return count;
    }
    // Waits at most timeoutMs for `count` calls about the id.
    bool waitFor(LONG id, size_t count, DWORD timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Counts from the start of the record, so calls made before the wait count too. Returns
        // false when the time runs out first.
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            size_t seen = 0;
            for (const Heard& heard : m_heard)
                seen += heard.id == id;
            return seen >= count;
        });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Heard> m_heard;
    std::function<void(IKV_Transaction*)> m_action;
    HRESULT m_answer = S_OK;
};

// Returns -1 if the object has no IKV_TransactionId, the same value that an unread id has in
// Heard.
inline LONG transactionId(IKV_Transaction* transaction)
{
    ATL::CComPtr<IKV_TransactionId> id;
    LONG value = -1;
    if (SUCCEEDED(transaction->QueryInterface(IID_IKV_TransactionId, reinterpret_cast<void**>(&id))))
        id->get_Id(&value);
    return value;
}

} // namespace txtest
