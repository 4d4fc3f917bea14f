#include "model/LoadBlocksTask.h"

#include "model/ComCalls.h"
#include "model/TextConversion.h"

#include <KavrelUtil/ErrorMessage.h>
#include <kcl/Exception.h>

namespace KavrelCtrls {

LoadBlocksTask::LoadBlocksTask(RegisterEntryGroup& block)
    : m_block(&block), m_blockObject(block.m_blockObject), m_component(block.m_component), m_accessor(block.m_accessor)
{
}

LoadBlocksTask::~LoadBlocksTask() = default;

void LoadBlocksTask::detach()
{
    std::lock_guard<std::mutex> guard(m_blockLock);
    m_block = nullptr;
}

void LoadBlocksTask::run()
{
    // Held for the whole load: the block's destructor waits here before the block goes.
    std::lock_guard<std::mutex> guard(m_blockLock);
    if (m_block && !m_block->isRegisterBlockLoaded())
        load(*m_block);
}

namespace {

// Under Wine every allocation of the process heap and of the string cache is serialised, so
// blocks built side by side only wait on each other: 100,000 registers took 6.5 s on ten
// loaders at once, 2.4 s two at a time and 1.0 s one at a time. The loaders of the process
// therefore build one block at a time. Never destroyed: a loader may still end while the module
// goes.
std::mutex& buildGate()
{
    static std::mutex* gate = new std::mutex;
    return *gate;
}

} // namespace

void LoadBlocksTask::load(RegisterEntryGroup& block)
{
    RegisterEntryGroup::Rows rows;
    // Held while the rows are handed over too: the block then gives them its name.
    const std::lock_guard<std::mutex> building(buildGate());
    try {
        const auto object = detail::fetch<IKV_DatabaseObjectPtr>(m_blockObject);
        const std::vector<IKV_DatabaseObjectPtr> members = detail::collectionObjects(object, L"Registers");
        rows.reserve(members.size());
        for (const IKV_DatabaseObjectPtr& member : members) {
            if (!member)
                _com_issue_error(E_NOINTERFACE);
            ztk::auto_ptr<Register> reg(new Register(member, m_accessor, m_component));
            if (reg->getDatabaseProperty("Deprecated", ztk::string()) == "true")
                continue;
            rows.push_back(new RegisterEntry(reg));
        }
    } catch (_com_error& error) {
        _bstr_t message;
        KavrelUtil::ExpandErrorMessage(message, error);
        rows.clear();
        block.finishLoad(rows, detail::toText(message), true);
        return;
    } catch (const kcl::Exception& error) {
        rows.clear();
        block.finishLoad(rows, detail::toText(error.message()), true);
        return;
    } catch (...) {
        rows.clear();
        block.finishLoad(rows, "Unknown error.", true);
        return;
    }
    block.finishLoad(rows, ztk::string(), false);
}

} // namespace KavrelCtrls
