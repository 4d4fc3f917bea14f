// The register grid's background reads and writes: one worker in a single-threaded apartment
// drains a read queue and a write queue in batches of at most 50 rows. Each request starts a
// chain of tasks sharing one transaction group of the host's project; each batch sends one call
// per register accessor under a nested transaction of that group. The worker keeps its proxies
// (the project's transaction manager, the accessors, the running chains' groups) between batches
// and requests, and lets them go on its own thread as it ends. Results go into the rows and reach
// the GUI thread as posted redraws.
#pragma once

#include "ControlsApi.h"
#include "grid/WorkerProxies.h"
#include "grid/WorkerTimings.h"
#include "model/RegisterEntry.h"

#include <CKavrel7Pointers.h>
#include <kcl/GIT_Ptr.h>
#include <kcl/Task.h>
#include <kcl/TaskGroup.h>
#include <ztk/crit_sect.h>

#include <deque>
#include <vector>

namespace KavrelCtrls {

class RegistersCtrl;

class KAVRELCTRLS_API RegisterTaskGroup : public kcl::TaskGroup {
public:
    using Rows = RegisterEntry::Rows;
    using Values = std::vector<unsigned long>;

    static constexpr size_t batchSize = 50;
    static constexpr long transactionLifespan = 0x3FFFFFF;

    explicit RegisterTaskGroup(RegistersCtrl& control);
    ~RegisterTaskGroup() override;

    RegistersCtrl& control() const { return m_control; }
    WorkerTimings& timings() { return m_timings; }
    // The worker's own proxies: for the tasks' runs only.
    WorkerProxies& proxies() { return m_proxies; }

    // Marks the rows pending, posts their redraw and queues them with a new chain.
    void queueRead(const Rows& rows);
    // Nothing unless there are rows and as many values.
    void queueWrite(const Rows& rows, const Values& values);
    void takeReadBatch(Rows& out);
    void takeWriteBatch(Rows& out, Values& values);
    size_t readQueueSize();
    size_t writeQueueSize();

    // Cancels every task, then empties both queues: queued reads end as cancelled (and are
    // redrawn), queued writes are dropped, so nothing runs under a cancelled group.
    void cancelAll();

protected:
    void workerEnding() override;

private:
    RegistersCtrl& m_control;
    WorkerTimings m_timings;
    WorkerProxies m_proxies;
    ztk::crit_sect m_readLock;
    std::deque<ztk::auto_ptr<RegisterEntry>> m_readQueue;
    ztk::crit_sect m_writeLock;
    std::deque<ztk::auto_ptr<RegisterEntry>> m_writeEntries;
    std::deque<unsigned long> m_writeValues;
};

// The part shared by the two tasks: the chain's count and transaction group.
class KAVRELCTRLS_API RegisterTask : public kcl::Task {
public:
    // The transaction group is kept in the interface table: a cancel comes from the GUI thread.
    RegisterTask(RegisterTaskGroup& group, int done, kcl::GIT_Ptr<IKV_Transaction> transaction);
    ~RegisterTask() override;
    void onCancel(bool wasRunning) override;

    int done() const { return m_done; }
    kcl::GIT_Ptr<IKV_Transaction> transactionGroup() const { return m_transaction; }

protected:
    using Rows = RegisterTaskGroup::Rows;
    using Values = RegisterTaskGroup::Values;

    // The steps of one run; the subclass reads or writes one accessor's rows.
    void runBatch(const Rows& batch, const Values& values, const wchar_t* groupName);
    virtual size_t remaining() = 0;
    virtual void sendRows(const WorkerProxies::Accessor& target, const Rows& rows, const Values& values) = 0;
    virtual void storeSuccess(const Rows& rows, const Values& values) = 0;
    // The rows of a failed accessor call and of every later accessor of the batch.
    virtual void storeFailure(const Rows& rows, bool cancelled) = 0;
    virtual ztk::auto_ptr<kcl::Task> followUp() = 0;

    // Closes the chain's transaction group, if any, on the worker; errors are dropped.
    void closeTransactionGroup();
    // A nested transaction of the chain's group named "<verb> 1 register" / "<verb> %d registers",
    // joined by the accessor.
    IKV_TransactionPtr beginNested(IKV_Resource* resource, size_t rows, const wchar_t* verb);

    RegisterTaskGroup& m_group;
    int m_done;
    kcl::GIT_Ptr<IKV_Transaction> m_transaction;

private:
    // The group for any thread, through the interface table.
    IKV_TransactionPtr transaction() const;
    // The group as the worker's proxy.
    IKV_TransactionPtr workerGroup() const;
    void updateProgress();
    void openTransactionGroup(const IKV_ProjectPtr& project, const wchar_t* name);
    void sendByAccessor(const Rows& batch, const Values& values);
    void queueFollowUp();
};

class KAVRELCTRLS_API TaskReadRegisters : public RegisterTask {
public:
    using RegisterTask::RegisterTask;
    void run() override;

private:
    size_t remaining() override;
    void sendRows(const WorkerProxies::Accessor& target, const Rows& rows, const Values& values) override;
    void storeSuccess(const Rows& rows, const Values& values) override;
    void storeFailure(const Rows& rows, bool cancelled) override;
    ztk::auto_ptr<kcl::Task> followUp() override;

    std::vector<_variant_t> m_readValues;
};

class KAVRELCTRLS_API TaskWriteRegisters : public RegisterTask {
public:
    using RegisterTask::RegisterTask;
    void run() override;

private:
    size_t remaining() override;
    void sendRows(const WorkerProxies::Accessor& target, const Rows& rows, const Values& values) override;
    void storeSuccess(const Rows& rows, const Values& values) override;
    void storeFailure(const Rows& rows, bool cancelled) override;
    ztk::auto_ptr<kcl::Task> followUp() override;
};

} // namespace KavrelCtrls
