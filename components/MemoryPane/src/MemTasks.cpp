/*
 * Carries out chip reads and writes as tasks on one worker thread, each inside a COM transaction
 * that is opened, joined to the accessor, used for one transfer and closed. A task counts as
 * failed until its transfer and its close have both gone through; run keeps its exceptions to
 * itself, so that flag is what the completion reports. The worker and a cancelling thread share
 * the transaction's table entry under a mutex, and whichever of them ends the transaction empties
 * it. The worker's proxies are reused from task to task.
 */
#include "MemTasks.h"

#include "AccessorTransaction.h"
#include "AnswerElements.h"

#include "kcl/VariantArray.h"

#include <cstdio>
#include <memory>

namespace MemoryPane {

namespace {

// A count of 1 gives "Reading 1 Byte at address 0x10", and 16 gives "Reading 16 Bytes at address
// 0x10". The longest result is under 50 characters, well inside the buffer.
std::wstring transferName(const wchar_t* verb, uint32_t address, uint32_t count)
{
    wchar_t text[96];
    if (count == 1)
        std::swprintf(text, 96, L"%ls 1 Byte at address 0x%X", verb, address);
    else
        std::swprintf(text, 96, L"%ls %d Bytes at address 0x%X", verb, static_cast<int>(count), address);
    return text;
}

} // namespace

std::wstring readTransactionName(uint32_t address, uint32_t count)
{
    return transferName(L"Reading", address, count);
}

std::wstring writeTransactionName(uint32_t address, uint32_t count)
{
    return transferName(L"Writing", address, count);
}

// Has to run before resource and createTransaction, which derive their proxies from m_accessor and
// do not fetch it themselves.
IKV_MemoryAccessorPtr WorkerProxies::accessor(const kcl::GIT_Ptr<IKV_MemoryAccessor>& entry)
{
    // The viewer takes a new accessor when its project connects again: the proxies of the old
    // one would read through a disconnected project.
    if (entry.registration() != m_registration) {
        // All the proxies go together, because the resource and the manager were derived from the
        // old accessor.
        release();
        m_registration = entry.registration();
    }
    if (!m_accessor)
        m_accessor = IKV_MemoryAccessorPtr(entry.get(), false);
    return m_accessor;
}

IKV_ResourcePtr WorkerProxies::resource()
{
    if (!m_resource)
        m_resource = IKV_ResourcePtr(m_accessor);
    if (!m_resource)
        _com_issue_error(E_NOINTERFACE);
    return m_resource;
}

IKV_TransactionPtr WorkerProxies::createTransaction()
{
    if (!m_manager)
        m_manager = accessorTransactionManager(m_accessor);
    return createTransactionOf(m_manager);
}

// Clearing the registration too brings back the initial state, so a later accessor call fetches
// everything again. Must run on the worker, whose apartment the proxies belong to.
void WorkerProxies::release()
{
    m_registration = nullptr;
    m_manager = nullptr;
    m_resource = nullptr;
    m_accessor = nullptr;
}

MemTask::MemTask(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor, WorkerProxies* proxies, uint32_t address,
                 uint32_t count, void* user)
    : m_accessor(accessor), m_proxies(proxies), m_address(address), m_count(count), m_data(count, 0), m_user(user)
{
}

IKV_MemoryAccessorPtr MemTask::workerAccessor()
{
    return m_proxies ? m_proxies->accessor(m_accessor) : IKV_MemoryAccessorPtr(m_accessor.get(), false);
}

MemTask::~MemTask() = default;

// If the completion throws, call_once leaves the flag unset, and completeIfOwed later reports the
// task as failed.
void MemTask::notify()
{
    std::call_once(m_notified, [this] { complete(m_succeeded); });
}

void MemTask::releaseTransaction()
{
    m_workerTransaction = nullptr;
}

// Called from the derived destructors and not from ~MemTask, where the override of complete would
// already be gone. Exceptions stop here because a destructor must not let them out.
void MemTask::completeIfOwed()
{
    try {
        std::call_once(m_notified, [this] { complete(false); });
    } catch (...) {
    }
}

IKV_TransactionPtr MemTask::openTransaction(IKV_MemoryAccessor* accessor, const wchar_t* name)
{
    const IKV_TransactionPtr transaction =
        m_proxies ? m_proxies->createTransaction() : createAccessorTransaction(accessor);
    m_workerTransaction = transaction;
    // The entry is published before the naming and the joining, so that a failure in either still
    // leaves closeTransaction something to close and a cancel can already reach the transaction.
    const kcl::GIT_Ptr<IKV_Transaction> entry(transaction);
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        m_transaction = entry;
    }
    check(transaction->put_Name(_bstr_t(name)), transaction, IID_IKV_Transaction);
    const IKV_ResourcePtr resource = m_proxies ? m_proxies->resource() : IKV_ResourcePtr(accessor);
    if (!resource)
        _com_issue_error(E_NOINTERFACE);
    check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    return transaction;
}

// Takes the entry out under the lock and closes outside it. An empty entry means that a cancel or
// an earlier call has ended the transaction, so the repeated call in run's catch block does not
// close it twice.
void MemTask::closeTransaction()
{
    kcl::GIT_Ptr<IKV_Transaction> open;
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        open = m_transaction;
        m_transaction = {};
    }
    if (open.empty())
        return;
    // The worker's own pointer is the one the table gives this apartment.
    const IKV_TransactionPtr transaction =
        m_workerTransaction ? m_workerTransaction : IKV_TransactionPtr(open.get(), false);
    if (transaction)
        check(transaction->Close(), transaction, IID_IKV_Transaction);
}

void MemTask::onCancel(bool wasRunning)
{
    if (!wasRunning)
        return;
    // Held across Cancel, so the worker cannot take the entry and close the transaction in the
    // meantime.
    std::lock_guard<std::mutex> guard(m_transactionLock);
    if (m_transaction.empty())
        return;
    // A cancel that did not reach the core leaves the transaction to the task, which closes it
    // when its transfer ends: forgotten, it would stay open for its whole lifespan and hold the
    // accessor against every later transfer.
    try {
        const IKV_TransactionPtr transaction(m_transaction.get(), false);
        if (transaction && SUCCEEDED(transaction->Cancel()))
            m_transaction = {};
    } catch (...) {
    }
}

MemReadTask::MemReadTask(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor, WorkerProxies* proxies, uint32_t address,
                         uint32_t count, void* user, ReadCompletion completion)
    : MemTask(accessor, proxies, address, count, user), m_completion(completion)
{
}

MemReadTask::~MemReadTask()
{
    completeIfOwed();
}

void MemReadTask::run()
{
    const IKV_MemoryAccessorPtr accessor = workerAccessor();
    // Leaves m_succeeded false, so a transfer of zero bytes is reported as failed.
    if (!accessor || m_count == 0)
        return;
    try {
        const IKV_TransactionPtr transaction =
            openTransaction(accessor, readTransactionName(m_address, m_count).c_str());
        SAFEARRAY* answer = nullptr;
        check(accessor->Read(transaction, static_cast<long>(m_address), static_cast<long>(m_count), &answer),
              accessor, IID_IKV_MemoryAccessor);
        const ArrayHolder held(answer);
        // Closed before the answer is examined: a close that fails throws, and the read then
        // counts as failed even though data arrived.
        closeTransaction();
        // A short answer is a failed read, and so is an element that is not a byte value: the
        // viewer never shows bytes that the chip did not give.
        const AnswerElements elements(answer);
        // Extra elements are ignored: for a count of 16, an answer of 20 gives its first 16 and an
        // answer of 15 fails.
        if (elements.count() < m_count)
            return;
        for (uint32_t i = 0; i < m_count; ++i)
            m_data[i] = kcl::detail::toByte(elements[i]);
        m_succeeded = true;
    } catch (...) {
        try {
            closeTransaction();
        } catch (...) {
        }
    }
}

// The buffer belongs to the task, so a completion that wants to keep the bytes must copy them
// before it returns.
void MemReadTask::complete(bool ok)
{
    if (m_completion)
        m_completion(m_user, ok, m_address, m_count, ok ? m_data.data() : nullptr);
}

MemWriteTask::MemWriteTask(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor, WorkerProxies* proxies,
                           uint32_t address, uint32_t count, const uint8_t* data, void* user,
                           WriteCompletion completion)
    : MemTask(accessor, proxies, address, count, user), m_completion(completion)
{
    // The bytes are copied here, so the caller's buffer need not outlive the constructor. With a
    // count of zero, data is not touched.
    if (count)
        std::copy(data, data + count, m_data.begin());
}

MemWriteTask::~MemWriteTask()
{
    completeIfOwed();
}

void MemWriteTask::run()
{
    const IKV_MemoryAccessorPtr accessor = workerAccessor();
    if (!accessor || m_count == 0)
        return;
    try {
        // The array is built before the transaction is opened, so a failure here leaves no
        // transaction behind.
        kcl::detail::NewVariantArray array(static_cast<long>(m_count));
        for (uint32_t i = 0; i < m_count; ++i) {
            array.elements()[i].vt = VT_UI1;
            array.elements()[i].bVal = m_data[i];
        }
        const ArrayHolder held(array.release());
        const IKV_TransactionPtr transaction =
            openTransaction(accessor, writeTransactionName(m_address, m_count).c_str());
        check(accessor->Write(transaction, static_cast<long>(m_address), held.get()), accessor,
              IID_IKV_MemoryAccessor);
        closeTransaction();
        m_succeeded = true;
    } catch (...) {
        try {
            closeTransaction();
        } catch (...) {
        }
    }
}

void MemWriteTask::complete(bool ok)
{
    if (m_completion)
        m_completion(m_user, ok, m_address, m_count);
}

// With a single worker the transfers run one after another, which is why the shared proxies need
// no lock.
MemTaskGroup::MemTaskGroup() : kcl::TaskGroup(1, COINIT_APARTMENTTHREADED) {}

MemTaskGroup::~MemTaskGroup()
{
    // Stopped here, while taskFinished is still this class's: a running task's completion runs.
    try {
        stop();
    } catch (...) {
    }
}

void MemTaskGroup::workerEnding()
{
    m_proxies.release();
}

void MemTaskGroup::taskFinished(ztk::auto_ptr<kcl::Task> task)
{
    kcl::TaskGroup::taskFinished(task);
    if (auto* memTask = dynamic_cast<MemTask*>(task.get())) {
        // An exception from the completion ends here, so that the transaction's proxy is still
        // released below.
        try {
            memTask->notify();
        } catch (...) {
        }
        memTask->releaseTransaction();
    }
}

} // namespace MemoryPane
