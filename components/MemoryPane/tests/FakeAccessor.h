// A memory accessor of the test's own, usable from any apartment (free-threaded marshaller),
// with the project, transaction manager and transactions it takes part in. It serves a block of
// memory at address 0 up to its end, records every call and can be told to fail, to answer
// short, to answer with other element types, to hold a read until it is cancelled, or to delay
// its answer, until a cancel or for as long as the test says.
#pragma once

#include "CKavrel7Pointers.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace memorytest {

struct TransferRecord {
    bool write;
    uint32_t address;
    uint32_t count;
    std::wstring transactionName;
    std::vector<VARTYPE> types; // of a write's elements
};

struct TransactionRecord {
    std::wstring name;
    bool joined = false;
    bool closed = false;
    bool cancelled = false;
    DWORD cancelThread = 0;
};

class FakeAccessor;

// Creates a new accessor (one reference for the caller) over `size` zero bytes.
FakeAccessor* newFakeAccessor(uint32_t size);

class FakeAccessor : public IKV_MemoryAccessor, public IKV_ProjectObject, public IKV_Resource {
public:
    // IUnknown / IDispatch
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // IKV_MemoryAccessor
    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long) override { return E_NOTIMPL; }
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long) override { return E_NOTIMPL; }
    // IKV_ProjectObject
    STDMETHODIMP putref_Project(IKV_Project*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Project(IKV_Project** project) override;
    STDMETHODIMP LoadFromDatabaseObject(IKV_DatabaseObject*) override { return E_NOTIMPL; }
    // IKV_Resource
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    // Set-up and inspection, under the accessor's lock.
    std::vector<uint8_t> memory();
    void setMemory(uint32_t address, const std::vector<uint8_t>& bytes);
    void failAddress(uint32_t address); // reads and writes touching it fail
    void answerShort(uint32_t elements);  // every read answers at most this many elements
    void answerAsType(VARTYPE type);      // read elements of this type (VT_I2, VT_BSTR...)
    void holdReads(bool hold);            // reads wait until their transaction is cancelled
    void delayAnswers(bool delay);        // reads take their bytes, then wait until this is off
    // Reads take their bytes, then wait until this is off, a cancel notwithstanding; a read whose
    // transaction was cancelled then fails when `cancelledFails` (as last set with `late` on),
    // else answers its bytes.
    void answerLate(bool late, bool cancelledFails = false);
    // The transactions' Cancel fails (as a call the caller's apartment may not make) and
    // changes nothing.
    void refuseCancels(bool refuse);
    bool cancelRefused();
    std::vector<TransferRecord> transfers();
    std::vector<TransactionRecord> transactions();
    // The transactions made and not yet released by everyone.
    long liveTransactions() const { return m_liveTransactions; }
    // Waits until `n` transfers have been made (reads count when they start).
    bool waitForTransfers(size_t n, DWORD limitMs = 10000);

    // Called by the fake transactions.
    void transactionEvent(size_t index, const std::wstring* name, bool close, bool cancel);
    HRESULT createTransaction(IKV_Transaction** transaction);
    std::atomic<long> m_liveTransactions{0};

private:
    friend FakeAccessor* newFakeAccessor(uint32_t size);
    explicit FakeAccessor(uint32_t size);
    virtual ~FakeAccessor();
    size_t indexOf(IKV_Transaction* transaction);

    LONG m_references = 1;
    IUnknown* m_marshaller = nullptr;
    IUnknown* m_project = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<uint8_t> m_memory;
    std::vector<uint32_t> m_failing;
    uint32_t m_shortAnswer = 0xFFFFFFFF;
    VARTYPE m_answerType = VT_UI1;
    bool m_holdReads = false;
    bool m_delayAnswers = false;
    bool m_answerLate = false;
    bool m_lateCancelledFails = false;
    bool m_refuseCancels = false;
    std::vector<TransferRecord> m_transfers;
    std::vector<TransactionRecord> m_transactions;
    std::vector<IKV_Transaction*> m_transactionObjects;
};

} // namespace memorytest
