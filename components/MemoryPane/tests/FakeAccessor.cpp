/*
 * Stands in for a chip's memory with a byte vector and keeps a log of transfers and transactions
 * for the tests to look at. A transaction is known by its index into m_transactions: it reports
 * its name, close and cancel through transactionEvent, and Read, Write and JoinTransaction find
 * its record by the same index. One mutex guards memory, log and switches; one condition variable
 * wakes reads held for a cancel or a switch, as well as tests in waitForTransfers.
 */
#include "FakeAccessor.h"

#include "kcl/VariantArray.h"

#include <FreeThreadedObject.h>

#include <algorithm>
#include <chrono>

namespace memorytest {

namespace {

template <class Interface>
using FreeThreaded = kvtest::FreeThreadedObject<Interface>;

// Holds a reference to the accessor, so the accessor lives as long as any of its transactions. The
// outcome is kept in the accessor's record, not here, and can still be inspected after the
// transaction is released.
class FakeTransaction : public FreeThreaded<IKV_Transaction> {
public:
    FakeTransaction(FakeAccessor& owner, size_t index) : m_owner(owner), m_index(index)
    {
        m_owner.AddRef();
        ++m_owner.m_liveTransactions;
    }
    ~FakeTransaction() override
    {
        // Counted down before the Release, which may be the last one and delete the owner.
        --m_owner.m_liveTransactions;
        m_owner.Release();
    }

    size_t index() const { return m_index; }

    STDMETHODIMP Close() override { return event(nullptr, true, false); }
    STDMETHODIMP CloseWithError() override { return event(nullptr, true, false); }
    STDMETHODIMP Cancel() override
    {
        // Returns before the event, so the record stays uncancelled and a waiting read goes on
        // waiting.
        if (m_owner.cancelRefused())
            return RPC_E_CANTCALLOUT_ININPUTSYNCCALL;
        return event(nullptr, false, true);
    }
    STDMETHODIMP WaitForCompletion() override { return S_OK; }
    STDMETHODIMP GetName(long, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateNestedTransaction(double, IKV_Transaction**) override { return E_NOTIMPL; }
    STDMETHODIMP IsSameTransaction(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Progress(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Progress(double) override { return S_OK; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Name(BSTR name) override
    {
        // A null BSTR means an empty string in COM, but std::wstring must not be built from a null
        // pointer.
        const std::wstring text = name ? name : L"";
        return event(&text, false, false);
    }
    STDMETHODIMP get_Status(long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DisableCloseOnError() override { return S_OK; }

private:
    HRESULT event(const std::wstring* name, bool close, bool cancel)
    {
        m_owner.transactionEvent(m_index, name, close, cancel);
        return S_OK;
    }
    FakeAccessor& m_owner;
    size_t m_index;
};

// Answers IKV_Project only so that it can stand where a project is given; callers query it
// for the transaction manager.
class FakeProject : public FreeThreaded<IKV_TransactionManager> {
public:
    // Takes no reference to the accessor: with one, the two would keep each other alive.
    explicit FakeProject(FakeAccessor& owner) : m_owner(owner) {}

    STDMETHODIMP CreateTransaction(long, IKV_Transaction** transaction) override
    {
        return m_owner.createTransaction(transaction);
    }
    STDMETHODIMP GetTransactions(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP AddTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }

protected:
    // The accessor's project: the same object, answered as its transaction manager.
    IUnknown* also(REFIID iid) override
    {
        return iid == IID_IKV_Project ? static_cast<IKV_TransactionManager*>(this) : nullptr;
    }

private:
    FakeAccessor& m_owner; // the accessor owns the project
};

} // namespace

FakeAccessor* newFakeAccessor(uint32_t size)
{
    return new FakeAccessor(size);
}

FakeAccessor::FakeAccessor(uint32_t size) : m_memory(size, 0)
{
    // The marshaler is aggregated with this object, so other apartments of the process get the
    // direct pointer instead of a proxy. If it can't be made, m_marshaller is null and a query for
    // IMarshal ends in E_NOINTERFACE.
    CoCreateFreeThreadedMarshaler(static_cast<IKV_MemoryAccessor*>(this), &m_marshaller);
    m_project = static_cast<IKV_TransactionManager*>(new FakeProject(*this));
}

FakeAccessor::~FakeAccessor()
{
    m_project->Release();
    if (m_marshaller)
        m_marshaller->Release();
}

STDMETHODIMP FakeAccessor::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IMarshal && m_marshaller)
        return m_marshaller->QueryInterface(iid, object);
    // The class inherits IUnknown three times. COM compares objects by their IUnknown pointer, so
    // that query has to go through the same base each time.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKV_MemoryAccessor)
        *object = static_cast<IKV_MemoryAccessor*>(this);
    else if (iid == IID_IKV_ProjectObject)
        *object = static_cast<IKV_ProjectObject*>(this);
    else if (iid == IID_IKV_Resource)
        *object = static_cast<IKV_Resource*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FakeAccessor::AddRef()
{
    return InterlockedIncrement(&m_references);
}

STDMETHODIMP_(ULONG) FakeAccessor::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return left;
}

// The cast is unchecked, so the transaction has to be one that createTransaction made. Null gives
// SIZE_MAX, which fails each caller's comparison with m_transactions.size() and so counts as no
// transaction.
size_t FakeAccessor::indexOf(IKV_Transaction* transaction)
{
    return transaction ? static_cast<FakeTransaction*>(transaction)->index() : SIZE_MAX;
}

// Logs the read, checks the range, copies the bytes and then waits as the switches say. m_lock is
// held from the log entry up to the first wait, and the waits release it, so a test can cancel or
// change memory while a read is held.
STDMETHODIMP FakeAccessor::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    const size_t index = indexOf(transaction);
    std::unique_lock<std::mutex> guard(m_lock);
    m_transfers.push_back({false, uint32_t(address), uint32_t(count),
                           index < m_transactions.size() ? m_transactions[index].name : L"", {}});
    m_changed.notify_all();
    // A held read ends by its transaction's cancel alone: switching holdReads off affects reads
    // that start later, and a read without a transaction would not return.
    if (m_holdReads) {
        m_changed.wait(guard, [&] { return index < m_transactions.size() && m_transactions[index].cancelled; });
        return E_ABORT;
    }
    // Added in 64 bits so that the sum can't wrap: address 0xFFFFFF00 with count 0x100 ends at
    // 0x100000000, not at 0, and is refused.
    const uint64_t end = uint64_t(uint32_t(address)) + uint32_t(count);
    if (end > m_memory.size())
        return E_INVALIDARG;
    for (uint32_t failing : m_failing)
        if (failing >= uint32_t(address) && failing < end)
            return E_FAIL;
    // The log keeps the count asked for; just the answer is shortened. The default limit of
    // 0xFFFFFFFF shortens nothing.
    const uint32_t answered = std::min<uint32_t>(uint32_t(count), m_shortAnswer);
    kcl::detail::NewVariantArray array{static_cast<long>(answered)};
    for (uint32_t i = 0; i < answered; ++i) {
        VARIANT& element = array.elements()[i];
        const uint8_t value = m_memory[uint32_t(address) + i];
        if (m_answerType == VT_BSTR) {
            element.vt = VT_BSTR;
            element.bstrVal = SysAllocString(std::to_wstring(value).c_str());
        } else if (m_answerType == VT_I2) {
            element.vt = VT_I2;
            // Memory 0x15 becomes 0x115: out of a byte's range, though cutting it to its low byte
            // would give the right value and hide the error.
            element.iVal = short(0x100 + value); // too big for a byte
        } else {
            element.vt = VT_UI1;
            element.bVal = value;
        }
    }
    // As the core's accessors over memory commands answer: the read address is the lower bound.
    SAFEARRAY* answer = array.release();
    answer->rgsabound[0].lLbound = address;
    // A delayed answer holds the bytes as they were when the read began.
    m_changed.wait(guard, [&] {
        return !m_delayAnswers || (index < m_transactions.size() && m_transactions[index].cancelled);
    });
    // A cancel wakes this wait but doesn't end it. The cancelled flag is looked at afterwards, so
    // a cancel that came while waiting still counts, and the array is then destroyed here because
    // the caller doesn't get it.
    m_changed.wait(guard, [&] { return !m_answerLate; });
    if (m_lateCancelledFails && index < m_transactions.size() && m_transactions[index].cancelled) {
        SafeArrayDestroy(answer);
        return E_ABORT;
    }
    *data = answer;
    return S_OK;
}

STDMETHODIMP FakeAccessor::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    const size_t index = indexOf(transaction);
    std::lock_guard<std::mutex> guard(m_lock);
    const kcl::detail::VariantArrayReader elements(data);
    TransferRecord record{true, uint32_t(address), uint32_t(elements.count()),
                          index < m_transactions.size() ? m_transactions[index].name : L"", {}};
    for (long i = 0; i < elements.count(); ++i)
        record.types.push_back(elements.at(i).vt);
    // Logged before the checks, so a write that fails is in the log too. It fails as a whole: no
    // byte is stored unless the entire range passes.
    m_transfers.push_back(record);
    m_changed.notify_all();
    const uint64_t end = uint64_t(uint32_t(address)) + uint32_t(elements.count());
    if (end > m_memory.size())
        return E_INVALIDARG;
    for (uint32_t failing : m_failing)
        if (failing >= uint32_t(address) && failing < end)
            return E_FAIL;
    for (long i = 0; i < elements.count(); ++i)
        m_memory[uint32_t(address) + i] = elements.at(i).bVal;
    return S_OK;
}

STDMETHODIMP FakeAccessor::get_StartMemory(long* address)
{
    *address = 0;
    return S_OK;
}

STDMETHODIMP FakeAccessor::get_EndMemory(long* address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    *address = long(m_memory.size());
    return S_OK;
}

STDMETHODIMP FakeAccessor::get_Project(IKV_Project** project)
{
    m_project->AddRef();
    *project = reinterpret_cast<IKV_Project*>(m_project);
    return S_OK;
}

STDMETHODIMP FakeAccessor::JoinTransaction(IKV_Transaction* transaction)
{
    const size_t index = indexOf(transaction);
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < m_transactions.size())
        m_transactions[index].joined = true;
    return S_OK;
}

HRESULT FakeAccessor::createTransaction(IKV_Transaction** transaction)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Records are appended and not removed, so an index stays valid for the accessor's life. The
    // new transaction's constructor must not take m_lock, which is held here and is not recursive.
    m_transactions.push_back({});
    *transaction = new FakeTransaction(*this, m_transactions.size() - 1);
    return S_OK;
}

void FakeAccessor::transactionEvent(size_t index, const std::wstring* name, bool close, bool cancel)
{
    std::lock_guard<std::mutex> guard(m_lock);
    TransactionRecord& record = m_transactions.at(index);
    if (name)
        record.name = *name;
    record.closed = record.closed || close;
    if (cancel) {
        record.cancelled = true;
        record.cancelThread = GetCurrentThreadId();
    }
    m_changed.notify_all();
}

void FakeAccessor::refuseCancels(bool refuse)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_refuseCancels = refuse;
}

bool FakeAccessor::cancelRefused()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_refuseCancels;
}

std::vector<uint8_t> FakeAccessor::memory()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_memory;
}

void FakeAccessor::setMemory(uint32_t address, const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The bytes must fit between address and the end of the block; the copy doesn't grow it.
    std::copy(bytes.begin(), bytes.end(), m_memory.begin() + address);
}

void FakeAccessor::failAddress(uint32_t address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Addresses add up and stay failing for the rest of the accessor's life.
    m_failing.push_back(address);
}

void FakeAccessor::answerShort(uint32_t elements)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_shortAnswer = elements;
}

void FakeAccessor::answerAsType(VARTYPE type)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answerType = type;
}

void FakeAccessor::holdReads(bool hold)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_holdReads = hold;
}

void FakeAccessor::delayAnswers(bool delay)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_delayAnswers = delay;
    m_changed.notify_all();
}

void FakeAccessor::answerLate(bool late, bool cancelledFails)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answerLate = late;
    // Switching off leaves the flag alone, because the reads it releases still consult it: after
    // answerLate(true, true), a plain answerLate(false) lets a cancelled read fail although its
    // own argument defaults to false.
    if (late)
        m_lateCancelledFails = cancelledFails;
    m_changed.notify_all();
}

std::vector<TransferRecord> FakeAccessor::transfers()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transfers;
}

std::vector<TransactionRecord> FakeAccessor::transactions()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transactions;
}

bool FakeAccessor::waitForTransfers(size_t n, DWORD limitMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Counts reads and writes since the accessor was made, so a test waiting for the next one
    // passes the earlier total plus one. False means the time ran out.
    return m_changed.wait_for(guard, std::chrono::milliseconds(limitMs), [&] { return m_transfers.size() >= n; });
}

} // namespace memorytest
