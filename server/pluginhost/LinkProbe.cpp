/*
 * Reports the loss of a plug-in link to its project and answers the link watch's looks at whether
 * the link still stands. lookAtStream supplies the proxy and starts the watching, look makes the
 * check, and stopLooking or release ends it by taking the proxy away. m_lookLock is held through
 * the plug-in's look, so ending the looks waits for one under way; m_ownerLock guards the owner
 * separately.
 */
#include "LinkProbe.h"

#include <utility>

namespace CKavrel {
namespace {

std::wstring textOf(const _bstr_t& text)
{
    // An empty _bstr_t converts to a null pointer, which std::wstring must not be built from.
    const wchar_t* chars = static_cast<const wchar_t*>(text);
    return chars ? chars : L"";
}

} // namespace

LinkProbe::LinkProbe(IKV_ProjectObject* owner, long connection) : m_connection(connection), m_owner(owner) {}

IKV_ProjectObjectPtr LinkProbe::owner()
{
    const std::lock_guard<std::mutex> hold(m_ownerLock);
    return m_owner;
}

void LinkProbe::report(IKV_Project* project, const std::wstring& cause) noexcept
{
    reportLinkClosed(project, m_connection, m_state, cause);
}

void LinkProbe::reportClosed(const std::wstring& cause) noexcept
{
    try {
        const IKV_ProjectObjectPtr reported = owner();
        IKV_ProjectPtr project;
        if (reported && SUCCEEDED(reported->get_Project(&project)) && project)
            report(project, cause);
    } catch (...) {
        // the failure itself still reaches the caller
    }
}

void LinkProbe::lookAtStream(const PluginPtr& proxy, int connection, const std::wstring& name)
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> hold(m_lookLock);
        if (m_released || m_cannotTell)
            return;
        m_proxy = proxy;
        m_handle = connection;
        m_name = name;
        first = !std::exchange(m_watched, true);
    }
    // Watched once: a connect after a disconnect only takes the looks up again.
    if (first)
        watchLinkClosing(weak_from_this());
}

void LinkProbe::stopLooking() noexcept
{
    // Declared before the lock, so the proxy reference is dropped after the mutex is free.
    PluginPtr released;
    const std::lock_guard<std::mutex> hold(m_lookLock);
    released = std::move(m_proxy);
}

void LinkProbe::release() noexcept
{
    m_state->standing = false;
    PluginPtr proxy;
    IKV_ProjectObjectPtr owner;
    {
        const std::lock_guard<std::mutex> hold(m_lookLock);
        m_released = true;
        proxy = std::move(m_proxy);
    }
    const std::lock_guard<std::mutex> hold(m_ownerLock);
    // Detach and Attach move the reference without counting; the local owner, declared before the
    // lock, releases it once the mutex is free.
    owner.Attach(m_owner.Detach());
}

bool LinkProbe::look() noexcept
{
    try {
        {
            const std::lock_guard<std::mutex> hold(m_lookLock);
            if (!m_proxy)
                return !m_released;
        }
        if (m_transfers > 0)
            return true;
        const IKV_ProjectObjectPtr looked = owner();
        IKV_ProjectPtr project;
        if (!looked || FAILED(looked->get_Project(&project)) || !project)
            return false;
        switch (turnToLook(project, m_connection)) {
        case LinkTurn::Done: return false;
        case LinkTurn::Wait: return true;
        case LinkTurn::Look: break;
        }
        std::wstring cause;
        {
            const std::lock_guard<std::mutex> hold(m_lookLock);
            // Both conditions are tested again: the looks may have ended or a transfer begun since
            // the first tests.
            if (!m_proxy)
                return !m_released;
            if (m_transfers > 0)
                return true;
            try {
                if (m_proxy->lookAtStream(m_handle))
                    return true;
                // The plug-in cannot tell without a transfer: the next access decides.
                m_cannotTell = true;
                m_proxy.reset();
                return false;
            } catch (const EPluginException& failure) {
                if (!failure.linkClosed())
                    return true;
                cause = m_name + L": " + textOf(failure.message());
            }
        }
        // Runs with m_lookLock free: if handling the loss led back to stopLooking or release on
        // this thread, the mutex, which is not recursive, would be locked twice.
        report(project, cause);
        return false;
    } catch (...) {
        return true;
    }
}

} // namespace CKavrel
