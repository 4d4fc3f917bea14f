// One read or write of chip memory through a memory accessor, run on the transfer worker under a
// transaction of its own on the accessor's project, and the worker group that runs them.
#pragma once

#include "CKavrel7Pointers.h"

#include "kcl/GIT_Ptr.h"
#include "kcl/Task.h"
#include "kcl/TaskGroup.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace MemoryPane {

using ReadCompletion = void (*)(void* user, bool ok, uint32_t address, uint32_t count, const uint8_t* data);
using WriteCompletion = void (*)(void* user, bool ok, uint32_t address, uint32_t count);

// The transfer worker's proxies of its accessor and of the accessor's project, kept between
// transfers and let go on the worker as it ends: COM makes a proxy anew for an object that no one
// in the apartment holds, which under Wine took longer than the board's read of a page.
class WorkerProxies {
public:
    // The accessor's proxy on the worker, fetched from its table entry the first time and again
    // when the entry is another.
    IKV_MemoryAccessorPtr accessor(const kcl::GIT_Ptr<IKV_MemoryAccessor>& entry);
    IKV_ResourcePtr resource();
    // A new transaction of the accessor's project: every transfer runs under one of its own.
    IKV_TransactionPtr createTransaction();
    void release();

private:
    IKV_MemoryAccessorPtr m_accessor;
    IKV_ResourcePtr m_resource;
    IKV_TransactionManagerPtr m_manager;
    // The accessor's entry the proxies were made from.
    const void* m_registration = nullptr;
};

class MemTask : public kcl::Task {
public:
    ~MemTask() override;

    void onCancel(bool wasRunning) override;
    // Calls the completion, once: from the worker after the task ran (or was skipped), or, for a
    // task that never reached a worker, when it is released.
    void notify();
    // On the worker after the completion: lets go of its proxy of the transaction, whose last
    // release is a call to the core (under Wine about as long as setting the transaction's name),
    // so the completion does not wait for it.
    void releaseTransaction();

protected:
    // proxies: the worker's (null: the task fetches its own).
    MemTask(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor, WorkerProxies* proxies, uint32_t address,
            uint32_t count, void* user);

    virtual void complete(bool ok) = 0;
    // The accessor on the running worker.
    IKV_MemoryAccessorPtr workerAccessor();
    // Opens the task's transaction named `name` and joins the accessor to it.
    IKV_TransactionPtr openTransaction(IKV_MemoryAccessor* accessor, const wchar_t* name);
    void closeTransaction();
    // A completion owed by a task that is released without having completed.
    void completeIfOwed();

    kcl::GIT_Ptr<IKV_MemoryAccessor> m_accessor;
    WorkerProxies* m_proxies;
    uint32_t m_address;
    uint32_t m_count;
    std::vector<uint8_t> m_data;
    void* m_user;
    bool m_succeeded = false;

private:
    std::mutex m_transactionLock;
    // For a cancel from another thread; emptied by the one that ends the transaction.
    kcl::GIT_Ptr<IKV_Transaction> m_transaction;
    // The worker's own pointer to the transaction, kept until releaseTransaction.
    IKV_TransactionPtr m_workerTransaction;
    std::once_flag m_notified;
};

class MemReadTask : public MemTask {
public:
    MemReadTask(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor, WorkerProxies* proxies, uint32_t address,
                uint32_t count, void* user, ReadCompletion completion);
    ~MemReadTask() override;
    void run() override;

private:
    void complete(bool ok) override;
    ReadCompletion m_completion;
};

class MemWriteTask : public MemTask {
public:
    MemWriteTask(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor, WorkerProxies* proxies, uint32_t address,
                 uint32_t count, const uint8_t* data, void* user, WriteCompletion completion);
    ~MemWriteTask() override;
    void run() override;

private:
    void complete(bool ok) override;
    WriteCompletion m_completion;
};

// One worker thread in a single-threaded apartment; each finished task reports its completion.
class MemTaskGroup : public kcl::TaskGroup {
public:
    MemTaskGroup();
    ~MemTaskGroup() override;

    // Used by the tasks on the group's one worker only.
    WorkerProxies& proxies() { return m_proxies; }

protected:
    void taskFinished(ztk::auto_ptr<kcl::Task> task) override;
    void workerEnding() override;

private:
    WorkerProxies m_proxies;
};

// The transaction names of a read or a write of `count` bytes at `address`.
std::wstring readTransactionName(uint32_t address, uint32_t count);
std::wstring writeTransactionName(uint32_t address, uint32_t count);

} // namespace MemoryPane
