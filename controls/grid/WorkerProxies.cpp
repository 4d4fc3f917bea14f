/*
 * Looks up COM proxies by the registration of the holder they came from and unmarshals one only on
 * a miss. Each map entry keeps a copy of its holder, so its key stays unique while the entry
 * lives, and a holder count of 1 means the map has the last copy. pruneAccessors and forgetGroup
 * drop entries by that count; release empties everything.
 */
#include "grid/WorkerProxies.h"

namespace KavrelCtrls {

IKV_TransactionManager2* WorkerProxies::manager(const IKV_ProjectPtr& project)
{
    if (!project)
        throw _com_error(E_POINTER);
    if (project.GetInterfacePtr() != m_project.GetInterfacePtr() || !m_manager) {
        // Cleared before the query, so that if it throws, the next call asks again and never gets
        // the previous project's manager.
        m_manager = nullptr;
        m_project = project;
        m_manager = IKV_TransactionManager2Ptr(project);
    }
    if (!m_manager)
        throw _com_error(E_POINTER);
    return m_manager;
}

const WorkerProxies::Accessor& WorkerProxies::accessor(const kcl::GIT_Ptr<IKV_RegisterAccessor>& holder)
{
    // Static because a reference is returned. References into the map stay valid until their entry
    // is erased.
    static const Accessor none;
    auto known = m_accessors.find(holder.registration());
    if (known != m_accessors.end())
        return known->second.accessor;
    // Nothing is kept for a holder that gives no accessor: the next batch asks again.
    HeldAccessor held{holder, {IKV_RegisterAccessorPtr(holder.get(), false), nullptr}};
    if (!held.accessor.accessor)
        return none;
    held.accessor.resource = IKV_ResourcePtr(held.accessor.accessor);
    return m_accessors.emplace(holder.registration(), std::move(held)).first->second.accessor;
}

void WorkerProxies::pruneAccessors()
{
    for (auto held = m_accessors.begin(); held != m_accessors.end();) {
        if (held->second.holder.holders() <= 1)
            held = m_accessors.erase(held);
        else
            ++held;
    }
}

IKV_TransactionPtr WorkerProxies::group(const kcl::GIT_Ptr<IKV_Transaction>& holder)
{
    if (holder.empty())
        return nullptr;
    const auto known = m_groups.find(holder.registration());
    if (known != m_groups.end())
        return known->second.group;
    const IKV_TransactionPtr group(holder.get(), false);
    if (group)
        keepGroup(holder, group);
    return group;
}

void WorkerProxies::keepGroup(const kcl::GIT_Ptr<IKV_Transaction>& holder, const IKV_TransactionPtr& group)
{
    // Keeping a group again under the same holder replaces the entry and starts its progress at 0.
    if (!holder.empty())
        m_groups[holder.registration()] = HeldGroup{holder, group, 0.0};
}

void WorkerProxies::forgetGroup(const kcl::GIT_Ptr<IKV_Transaction>& holder)
{
    m_groups.erase(holder.registration());
    for (auto held = m_groups.begin(); held != m_groups.end();) {
        if (held->second.holder.holders() <= 1)
            held = m_groups.erase(held);
        else
            ++held;
    }
}

double WorkerProxies::groupProgress(const kcl::GIT_Ptr<IKV_Transaction>& holder) const
{
    const auto known = m_groups.find(holder.registration());
    return known != m_groups.end() ? known->second.progress : 0.0;
}

void WorkerProxies::setGroupProgress(const kcl::GIT_Ptr<IKV_Transaction>& holder, double progress)
{
    const auto known = m_groups.find(holder.registration());
    // Progress for a holder without a kept group is dropped, and groupProgress then answers 0.
    if (known != m_groups.end())
        known->second.progress = progress;
}

void WorkerProxies::release()
{
    m_groups.clear();
    m_accessors.clear();
    m_manager = nullptr;
    m_project = nullptr;
}

} // namespace KavrelCtrls
