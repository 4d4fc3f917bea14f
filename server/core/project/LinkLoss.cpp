#include "LinkLoss.h"

#include "ProjectImp.h"
#include "ProjectList.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/ScopedCoInitialize.h>

#include <cstdint>
#include <thread>

namespace CKavrel {
namespace {

// The listed project that is the object, counted; null for anything else.
IKV_Project2Ptr listedProject(IKV_Project* project)
{
    if (!project)
        return nullptr;
    const IUnknownPtr identity(project);
    for (const IKV_ProjectPtr& listed : ProjectList::snapshot())
        if (IUnknownPtr(listed) == identity)
            return IKV_Project2Ptr(listed);
    return nullptr;
}

ProjectImp* implementationOf(const IKV_Project2Ptr& project)
{
    return static_cast<ProjectImp*>(project.GetInterfacePtr());
}

} // namespace

long connectionNumberOf(IKV_Project* project) noexcept
{
    try {
        const IKV_Project2Ptr listed = listedProject(project);
        return listed ? implementationOf(listed)->connectionNumber() : 0;
    } catch (...) {
        return 0;
    }
}

void reportLinkClosed(IKV_Project* project, long connection, const LinkStatePtr& link,
                      const std::wstring& cause) noexcept
{
    try {
        if (const IKV_Project2Ptr listed = listedProject(project); listed && link)
            implementationOf(listed)->linkClosed(connection, link, cause);
    } catch (...) {
        // a report that cannot be made leaves the project as it is
    }
}

void ProjectImp::linkClosed(long connection, const LinkStatePtr& link, const std::wstring& cause)
{
    if (!connectedFlag() || connection != m_connectionNumber || link->lossReported.exchange(true))
        return;
    kcl::Log::error(3, kcl::format(L"Project 0x%llx lost a link of its connection %ld and disconnects: %s",
                                   static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)), connection,
                                   cause.c_str())
                           .c_str());
    IKV_Project2Ptr self(static_cast<IKV_Project2*>(this));
    try {
        std::thread([self, connection, link]() mutable {
            const kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
            implementationOf(self)->disconnectAfterLinkLoss(connection, *link);
            self = nullptr;
        }).detach();
    } catch (...) {
        link->lossReported = false;
        throw;
    }
}

void ProjectImp::disconnectAfterLinkLoss(long connection, const LinkState& link) noexcept
{
    try {
        // Held across the disconnect, so that no connect can come between the check and it.
        const ProjectLockHolder lock = m_state->lockOnly();
        if (m_state->isConnected() && connection == m_connectionNumber && link.standing)
            Disconnect();
    } catch (...) {
        // the project stays as it is; its next transfer meets the closed link again
    }
}

} // namespace CKavrel
