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

void LoadBlocksTask::load(RegisterEntryGroup& block)
{
    RegisterEntryGroup::Rows rows;
    try {
        const auto object = detail::fetch<IKV_DatabaseObjectPtr>(m_blockObject);
        for (const IKV_DatabaseObjectPtr& member : detail::collectionObjects(object, L"Registers")) {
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
