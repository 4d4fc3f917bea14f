// The load of one register block on the collection's loader: reads the block's registers from
// the chip database, builds their registers and rows on the worker, and hands the finished
// list to the block in one step. The task refers to its block without holding it: the block
// detaches its task when it goes, waiting for a load under way, so a block dropped while its
// load is queued is never touched, and no worker ever holds the last reference to a block.
#pragma once

#include "model/RegisterEntryGroup.h"

#include <kcl/Task.h>

#include <mutex>

namespace KavrelCtrls {

class LoadBlocksTask : public kcl::Task {
public:
    explicit LoadBlocksTask(RegisterEntryGroup& block);
    ~LoadBlocksTask() override;

    void run() override;
    // The block lets go of the task; waits while the task is filling it.
    void detach();

private:
    void load(RegisterEntryGroup& block);

    std::mutex m_blockLock;
    RegisterEntryGroup* m_block;
    kcl::GIT_Ptr<IKV_DatabaseObject> m_blockObject;
    kcl::GIT_Ptr<IKV_ElectronicComponent> m_component;
    kcl::GIT_Ptr<IKV_RegisterAccessor> m_accessor;
};

} // namespace KavrelCtrls
