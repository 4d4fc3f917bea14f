/*
 * Moves register rows between the grid and the board in batches. queueRead and queueWrite fill two
 * locked queues and start a chain of tasks: each task takes a batch from the front, sends it and
 * adds a follow-up with the running count and the transaction group, until one finds its queue
 * empty and closes the group. Chains of one kind share a queue, so a chain may also serve rows
 * queued by a later call. Results are stored in the rows first, and then the control is asked to
 * redraw them.
 */
#include "grid/RegisterTaskGroup.h"

#include "grid/RegistersCtrl.h"

#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <cstdio>
#include <map>
#include <memory>

namespace KavrelCtrls {

namespace {

// An accessor call that fails with this code is treated by sendByAccessor as a cancel of the whole
// task, not as a failure of its rows.
constexpr HRESULT kCancelledByCore = static_cast<HRESULT>(0x80045F56);

// Only failure codes throw; a success code other than S_OK passes.
void check(HRESULT hr)
{
    if (FAILED(hr))
        throw _com_error(hr);
}

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// One element per row in row order. That order is the only link between a row and its value in the
// written or answered array.
ArrayHolder objectArray(const RegisterEntry::Rows& rows)
{
    kcl::detail::NewVariantArray array(static_cast<long>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        VARIANT& element = array.elements()[i];
        V_VT(&element) = VT_DISPATCH;
        V_DISPATCH(&element) = rows[i]->getRegister()->getDBObject().get();
    }
    return ArrayHolder(array.release());
}

ArrayHolder valueArray(const std::vector<unsigned long>& values)
{
    kcl::detail::NewVariantArray array(static_cast<long>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_UI4;
        V_UI4(&array.elements()[i]) = values[i];
    }
    return ArrayHolder(array.release());
}

// Moves the first count elements into out, replacing its content and keeping their order. The
// count must not exceed the queue's size; the callers limit it with std::min.
template <class Queue, class Out>
void takeFront(Queue& queue, Out& out, size_t count)
{
    out.assign(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
}

} // namespace

// ---- RegisterTaskGroup ----

RegisterTaskGroup::RegisterTaskGroup(RegistersCtrl& control) : kcl::TaskGroup(1, COINIT_APARTMENTTHREADED), m_control(control)
{
}

// Tasks use this group's queues, locks and proxies, so the work has to stop here: when the base
// destructor runs, those members are already gone.
RegisterTaskGroup::~RegisterTaskGroup()
{
    stop();
}

// COM proxies are to be released in the apartment that uses them, before COM is shut down there,
// so they go here and are not left to the destructor.
void RegisterTaskGroup::workerEnding()
{
    m_proxies.release();
}

void RegisterTaskGroup::queueRead(const Rows& rows)
{
    if (rows.empty())
        return;
    // The rows are marked and queued under one lock. Otherwise a task could take a row and store
    // its value before the mark was set, and the row would then stay pending.
    ztk::single_lock lock(m_readLock, true);
    for (const ztk::auto_ptr<RegisterEntry>& row : rows)
        row->valuePending(true);
    // The mark is drawn only where the control shows it: elsewhere the rows look as they did
    // until their values come, and a redraw now would be a paint pass of the same picture.
    if (m_control.isShowValuePending())
        m_control.postRefreshRegisters(rows);
    m_readQueue.insert(m_readQueue.end(), rows.begin(), rows.end());
    // A new chain starts with nothing done and no transaction group. If a running chain has
    // emptied the queue by then, this task just finds an empty batch and ends.
    addTask(ztk::auto_ptr<kcl::Task>(new TaskReadRegisters(*this, 0, {})));
}

// Entries and values are parallel queues in which the same index belongs together. Lists of
// unequal length are therefore dropped whole, and both queues change only under m_writeLock.
void RegisterTaskGroup::queueWrite(const Rows& rows, const Values& values)
{
    if (rows.empty() || rows.size() != values.size())
        return;
    ztk::single_lock lock(m_writeLock, true);
    m_writeEntries.insert(m_writeEntries.end(), rows.begin(), rows.end());
    m_writeValues.insert(m_writeValues.end(), values.begin(), values.end());
    addTask(ztk::auto_ptr<kcl::Task>(new TaskWriteRegisters(*this, 0, {})));
}

// An empty result tells the task that its chain is finished.
void RegisterTaskGroup::takeReadBatch(Rows& out)
{
    ztk::single_lock lock(m_readLock, true);
    takeFront(m_readQueue, out, std::min(m_readQueue.size(), batchSize));
}

void RegisterTaskGroup::takeWriteBatch(Rows& out, Values& values)
{
    ztk::single_lock lock(m_writeLock, true);
    // One count serves both queues, so rows and values stay paired.
    const size_t count = std::min(m_writeEntries.size(), batchSize);
    takeFront(m_writeEntries, out, count);
    takeFront(m_writeValues, values, count);
}

// The size may change as soon as the lock is released, so it serves only to estimate progress.
size_t RegisterTaskGroup::readQueueSize()
{
    ztk::single_lock lock(m_readLock, true);
    return m_readQueue.size();
}

size_t RegisterTaskGroup::writeQueueSize()
{
    ztk::single_lock lock(m_writeLock, true);
    return m_writeEntries.size();
}

// Cancels the tasks and then empties the queues, so that no later task finds the old rows. Rows of
// a batch already taken are not in the queue any more; sendByAccessor settles those.
void RegisterTaskGroup::cancelAll()
{
    cancelAllTasks();
    Rows cancelled;
    {
        ztk::single_lock lock(m_readLock, true);
        // The rows are copied out so that the redraw can be requested after the lock is released.
        cancelled.assign(m_readQueue.begin(), m_readQueue.end());
        m_readQueue.clear();
        for (const ztk::auto_ptr<RegisterEntry>& row : cancelled) {
            row->valuePending(false);
            row->valueCancelled(true);
        }
    }
    {
        // Unlike reads, queued writes carry no pending mark, so there is nothing to reset on their
        // rows.
        ztk::single_lock lock(m_writeLock, true);
        m_writeEntries.clear();
        m_writeValues.clear();
    }
    if (!cancelled.empty())
        m_control.postRefreshRegisters(cancelled);
}

// ---- RegisterTask ----

RegisterTask::RegisterTask(RegisterTaskGroup& group, int done, kcl::GIT_Ptr<IKV_Transaction> transaction)
    : m_group(group), m_done(done), m_transaction(std::move(transaction))
{
}

RegisterTask::~RegisterTask() = default;

IKV_TransactionPtr RegisterTask::transaction() const
{
    // With false the smart pointer takes over the reference it is given instead of adding another.
    return IKV_TransactionPtr(m_transaction.get(), false);
}

// For use on the worker: takes the proxy from the group's store, and throws when the chain has no
// group, so callers need not test the result.
IKV_TransactionPtr RegisterTask::workerGroup() const
{
    const IKV_TransactionPtr group = m_group.proxies().group(m_transaction);
    if (!group)
        throw _com_error(E_POINTER);
    return group;
}

// Uses transaction() and so does not depend on the proxies kept for the worker. A running task is
// only cancelled here, since it closes the group or hands it on when its batch ends.
void RegisterTask::onCancel(bool wasRunning)
{
    const IKV_TransactionPtr group = transaction();
    if (!group)
        return;
    group->Cancel();
    // A dropped follow-up ends its chain: nobody else closes the group.
    if (!wasRunning)
        group->Close();
}

void RegisterTask::closeTransactionGroup()
{
    WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::CloseGroup);
    WorkerProxies& proxies = m_group.proxies();
    // Held until the registration has gone: its packet then unmarshals to this live proxy
    // rather than to a new one, and the server is released once.
    const IKV_TransactionPtr group = proxies.group(m_transaction);
    if (group)
        group->Close();
    proxies.forgetGroup(m_transaction);
    proxies.pruneAccessors();
    // With the handle empty, openTransactionGroup creates a new group if this task goes on.
    m_transaction = {};
}

// Does nothing when the task inherited a group, so one group spans all batches of a chain until it
// is closed.
void RegisterTask::openTransactionGroup(const IKV_ProjectPtr& project, const wchar_t* name)
{
    if (!m_transaction.empty())
        return;
    WorkerProxies& proxies = m_group.proxies();
    IKV_TransactionPtr group;
    check(proxies.manager(project)->CreateTransactionGroup(RegisterTaskGroup::transactionLifespan, &group));
    if (!group)
        throw _com_error(E_POINTER);
    m_transaction = kcl::GIT_Ptr<IKV_Transaction>(group);
    // The proxy is stored before the group is named, so that closeTransactionGroup can find it if
    // naming fails.
    proxies.keepGroup(m_transaction, group);
    const HRESULT named = group->put_Name(_bstr_t(name));
    if (FAILED(named)) {
        closeTransactionGroup();
        throw _com_error(named);
    }
}

// A new group stands at 0: the progress is sent only when it moves.
void RegisterTask::updateProgress()
{
    // m_done already includes the current batch. With 100 rows done and 150 left the progress is
    // 100 / 250 = 0.4, and the last batch reports 1.0 before it is sent. Rows queued meanwhile can
    // lower the value.
    const size_t left = remaining();
    const double progress = m_done > 0 ? double(m_done) / double(m_done + left) : 0.0;
    WorkerProxies& proxies = m_group.proxies();
    // Exact comparison is enough, as the stored number is the very one last sent.
    if (progress == proxies.groupProgress(m_transaction))
        return;
    check(workerGroup()->put_Progress(progress));
    proxies.setGroupProgress(m_transaction, progress);
}

// Opens a transaction below the chain's group for one accessor's rows and joins the resource to
// it. The caller has to close what it gets.
IKV_TransactionPtr RegisterTask::beginNested(IKV_Resource* resource, size_t rows, const wchar_t* verb)
{
    WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::Nested);
    if (!resource)
        throw _com_error(E_POINTER);
    IKV_TransactionPtr nested;
    check(workerGroup()->CreateNestedTransaction(0.0, &nested));
    if (!nested)
        throw _com_error(E_POINTER);
    wchar_t name[64];
    if (rows == 1)
        std::swprintf(name, 64, L"%ls 1 register", verb);
    else
        std::swprintf(name, 64, L"%ls %d registers", verb, static_cast<int>(rows));
    // The caller does not have the transaction yet, so a failure here must close it before going
    // on.
    try {
        check(nested->put_Name(_bstr_t(name)));
        check(resource->JoinTransaction(nested));
    } catch (...) {
        nested->Close();
        throw;
    }
    return nested;
}

// Sends one batch, or settles its rows without sending when the project is not connected. Failures
// are caught here, so the follow-up is queued on each path and one bad batch does not end the
// chain.
void RegisterTask::runBatch(const Rows& batch, const Values& values, const wchar_t* groupName)
{
    WorkerTimings& timings = m_group.timings();
    try {
        IKV_ProjectPtr project;
        {
            WorkerTimings::Scope timer(timings, WorkerTimings::Project);
            project = m_group.control().projectForWorker();
        }
        VARIANT_BOOL connected = VARIANT_FALSE;
        {
            WorkerTimings::Scope timer(timings, WorkerTimings::IsConnected);
            check(project->IsConnected(&connected));
        }
        if (connected == VARIANT_TRUE) {
            {
                WorkerTimings::Scope timer(timings, WorkerTimings::OpenGroup);
                openTransactionGroup(project, groupName);
            }
            {
                WorkerTimings::Scope timer(timings, WorkerTimings::Progress);
                updateProgress();
            }
            sendByAccessor(batch, values);
        } else {
            // Not on the board: the rows show the edited value and are no longer waiting.
            for (const ztk::auto_ptr<RegisterEntry>& row : batch) {
                row->valueInitialized(true);
                row->valueOnDisconnected(true);
                row->valuePending(false);
            }
            m_group.control().postRefreshRegisters(batch);
        }
    } catch (...) {
        // The project could not be asked: the batch fails rather than waiting for ever, and the
        // chain's group goes with every proxy the worker kept; the follow-up tries the next batch
        // afresh.
        for (const ztk::auto_ptr<RegisterEntry>& row : batch)
            row->changeValue(_variant_t());
        m_group.control().postRefreshRegisters(batch);
        // Closing may fail for the same reason as the batch. That error is swallowed so that the
        // cleanup below and the follow-up still happen.
        try {
            closeTransactionGroup();
        } catch (...) {
        }
        // Needed when closeTransactionGroup threw before clearing the handle itself; the follow-up
        // would otherwise inherit a dead group.
        m_transaction = {};
        m_group.proxies().release();
    }
    queueFollowUp();
}

void RegisterTask::queueFollowUp()
{
    // The follow-up shares this task's transaction handle. If it is not accepted, no later task
    // would close the group, so this one does.
    if (!m_group.addTask(followUp()))
        closeTransactionGroup();
}

// Sorts the batch by accessor and makes one call for each. Rows 0, 1 and 2 on accessors A, B and A
// become a call for A with rows 0 and 2 and one for B with row 1. Each accessor's rows succeed or
// fail together.
void RegisterTask::sendByAccessor(const Rows& batch, const Values& values)
{
    struct Part {
        WorkerProxies::Accessor target;
        Rows rows;
        Values values;
    };
    WorkerTimings& timings = m_group.timings();
    // Keyed by the interface pointer, so the accessors are served in pointer order, not batch
    // order. The copy in Part keeps the accessor, and with it the key, alive.
    std::map<IKV_RegisterAccessor*, Part> parts;
    Rows withoutAccessor;
    {
        WorkerTimings::Scope timer(timings, WorkerTimings::Accessors);
        WorkerProxies& proxies = m_group.proxies();
        for (size_t i = 0; i < batch.size(); ++i) {
            const WorkerProxies::Accessor& target = proxies.accessor(batch[i]->getRegister()->getAccessor());
            if (!target.accessor) {
                withoutAccessor.push_back(batch[i]);
                continue;
            }
            Part& part = parts[target.accessor.GetInterfacePtr()];
            part.target = target;
            part.rows.push_back(batch[i]);
            // A read passes no values, and its part's list then stays empty.
            if (!values.empty())
                part.values.push_back(values[i]);
        }
    }
    // A row of a chip without accessor cannot reach the board; it fails alone.
    if (!withoutAccessor.empty()) {
        storeFailure(withoutAccessor, false);
        m_group.control().postRefreshRegisters(withoutAccessor);
    }
    // A failed accessor fails its own rows; the later accessors are still served unless the
    // failure was a cancel, which ends the batch's remaining rows as cancelled.
    bool cancelled = false;
    for (auto& [key, part] : parts) {
        if (!cancelled) {
            try {
                sendRows(part.target, part.rows, part.values);
                {
                    WorkerTimings::Scope timer(timings, WorkerTimings::Store);
                    storeSuccess(part.rows, part.values);
                }
                WorkerTimings::Scope timer(timings, WorkerTimings::Post);
                m_group.control().postRefreshRegisters(part.rows);
                continue;
            } catch (const _com_error& error) {
                // Passing the cancel on to the task makes isCancelled() true just below.
                if (error.Error() == kCancelledByCore)
                    cancel();
            } catch (...) {
            }
            // Asked after any failure, so a cancel that arrived from elsewhere during the call
            // also marks this part and the remaining ones as cancelled.
            cancelled = isCancelled();
        }
        storeFailure(part.rows, cancelled);
        m_group.control().postRefreshRegisters(part.rows);
    }
}

// ---- TaskReadRegisters ----

void TaskReadRegisters::run()
{
    WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::Batch);
    Rows batch;
    m_group.takeReadBatch(batch);
    // Counted before sending, because updateProgress expects the current batch to be included.
    m_done += static_cast<int>(batch.size());
    if (batch.empty()) {
        closeTransactionGroup();
        return;
    }
    runBatch(batch, {}, L"Reading registers");
}

size_t TaskReadRegisters::remaining()
{
    return m_group.readQueueSize();
}

// Leaves the answer in m_readValues, parallel to rows. Each accessor's call overwrites it, so
// storeSuccess must run before the next one.
void TaskReadRegisters::sendRows(const WorkerProxies::Accessor& target, const Rows& rows, const Values&)
{
    const ArrayHolder request = objectArray(rows);
    const IKV_TransactionPtr nested = beginNested(target.resource, rows.size(), L"Reading");
    try {
        SAFEARRAY* answer = nullptr;
        {
            WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::Send);
            check(target.accessor->ReadRegisters(nested, request.get(), &answer));
        }
        // The holder takes the answer before it is checked, so it is destroyed when a check
        // throws.
        const ArrayHolder values(answer);
        VARTYPE type = VT_EMPTY;
        // The reader below treats the elements as VARIANTs, so a missing array or one of another
        // element type is refused first.
        if (!answer || FAILED(SafeArrayGetVartype(answer, &type)) || type != VT_VARIANT)
            throw _com_error(E_INVALIDARG);
        const kcl::detail::VariantArrayReader reader(answer);
        m_readValues.assign(rows.size(), _variant_t());
        // A short answer leaves the rows without a value as failed.
        for (long i = 0; i < reader.count() && i < static_cast<long>(rows.size()); ++i)
            m_readValues[static_cast<size_t>(i)] = reader.at(i);
        WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::CloseNested);
        // A nested transaction that fails to close fails its rows: their values are not known good.
        check(nested->Close());
    } catch (...) {
        // Also reached when the checked Close above failed. The result is ignored here so that the
        // first error is the one passed on.
        nested->Close();
        throw;
    }
}

void TaskReadRegisters::storeSuccess(const Rows& rows, const Values&)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->changeValue(m_readValues[i]);
}

// A cancelled row keeps its former value and only changes its marks, while a failed one gets an
// empty value.
void TaskReadRegisters::storeFailure(const Rows& rows, bool cancelled)
{
    for (const ztk::auto_ptr<RegisterEntry>& row : rows) {
        if (cancelled) {
            row->valuePending(false);
            row->valueCancelled(true);
        } else {
            row->changeValue(_variant_t());
        }
    }
}

ztk::auto_ptr<kcl::Task> TaskReadRegisters::followUp()
{
    // The count and the group travel on, so the next batch continues the same progress and closes
    // the same group.
    return ztk::auto_ptr<kcl::Task>(new TaskReadRegisters(m_group, m_done, m_transaction));
}

// ---- TaskWriteRegisters ----

void TaskWriteRegisters::run()
{
    Rows batch;
    Values values;
    m_group.takeWriteBatch(batch, values);
    m_done += static_cast<int>(batch.size());
    if (batch.empty()) {
        closeTransactionGroup();
        return;
    }
    runBatch(batch, values, L"Writing registers");
}

size_t TaskWriteRegisters::remaining()
{
    return m_group.writeQueueSize();
}

void TaskWriteRegisters::sendRows(const WorkerProxies::Accessor& target, const Rows& rows, const Values& values)
{
    const ArrayHolder objects = objectArray(rows);
    const ArrayHolder written = valueArray(values);
    const IKV_TransactionPtr nested = beginNested(target.resource, rows.size(), L"Writing");
    try {
        {
            WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::Send);
            check(target.accessor->WriteRegisters(nested, objects.get(), written.get()));
        }
        WorkerTimings::Scope timer(m_group.timings(), WorkerTimings::CloseNested);
        // A nested transaction that fails to close fails its rows: their values are not known good.
        check(nested->Close());
    } catch (...) {
        nested->Close();
        throw;
    }
}

// The written value is stored as the row's new value without reading the register again.
void TaskWriteRegisters::storeSuccess(const Rows& rows, const Values& values)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->changeValue(_variant_t(values[i]));
}

void TaskWriteRegisters::storeFailure(const Rows& rows, bool cancelled)
{
    // Rows of a cancelled write keep what they show; they were never marked as pending.
    if (cancelled)
        return;
    for (const ztk::auto_ptr<RegisterEntry>& row : rows)
        row->changeValue(_variant_t());
}

ztk::auto_ptr<kcl::Task> TaskWriteRegisters::followUp()
{
    return ztk::auto_ptr<kcl::Task>(new TaskWriteRegisters(m_group, m_done, m_transaction));
}

} // namespace KavrelCtrls
