// The proxies the grid's worker keeps between its batches and requests, so that a batch makes
// no proxy but those of its own transactions: the project's transaction manager, each accessor
// holder's accessor with its resource interface, and the running chain's transaction group.
// Used and released on the worker thread only.
#pragma once

#include <CKavrel7Pointers.h>
#include <kcl/GIT_Ptr.h>

#include <map>

namespace KavrelCtrls {

class WorkerProxies {
public:
    struct Accessor {
        IKV_RegisterAccessorPtr accessor;
        IKV_ResourcePtr resource;
    };

    WorkerProxies() = default;
    WorkerProxies(const WorkerProxies&) = delete;
    WorkerProxies& operator=(const WorkerProxies&) = delete;

    // The project's transaction manager, asked again only for another project; throws
    // E_POINTER when the project has none.
    IKV_TransactionManager2* manager(const IKV_ProjectPtr& project);
    // The holder's accessor, unmarshaled once; null members when the holder gives none.
    const Accessor& accessor(const kcl::GIT_Ptr<IKV_RegisterAccessor>& holder);
    // Drops the accessors whose holders nobody else holds any more.
    void pruneAccessors();

    // A chain's group as this apartment's proxy: the kept one for the holder, else unmarshaled
    // and kept. Null for an empty holder.
    IKV_TransactionPtr group(const kcl::GIT_Ptr<IKV_Transaction>& holder);
    void keepGroup(const kcl::GIT_Ptr<IKV_Transaction>& holder, const IKV_TransactionPtr& group);
    // Lets the holder's group go, and any whose chain has ended unclosed (cancelled).
    void forgetGroup(const kcl::GIT_Ptr<IKV_Transaction>& holder);
    // The progress last given to the holder's group (0 for a new one).
    double groupProgress(const kcl::GIT_Ptr<IKV_Transaction>& holder) const;
    void setGroupProgress(const kcl::GIT_Ptr<IKV_Transaction>& holder, double progress);

    // Lets everything go; after a failed call nothing kept is trusted.
    void release();

private:
    struct HeldAccessor {
        kcl::GIT_Ptr<IKV_RegisterAccessor> holder;
        Accessor accessor;
    };

    IKV_ProjectPtr m_project;
    IKV_TransactionManager2Ptr m_manager;
    // Keyed by the holder's registration, which the kept copy of the holder keeps alive.
    std::map<const void*, HeldAccessor> m_accessors;
    struct HeldGroup {
        kcl::GIT_Ptr<IKV_Transaction> holder;
        IKV_TransactionPtr group;
        double progress = 0.0;
    };
    // Reads and writes run their chains side by side: one group each.
    std::map<const void*, HeldGroup> m_groups;
};

} // namespace KavrelCtrls
