// The client listeners of a server object, each with its delivery thread (a DeliveryThread),
// keyed by the listener's interface pointer. Removing a listener, or destroying the map, stops
// its thread and waits for it (unless on that thread) after the map's lock is released.
#pragma once

#include "ServerErrors.h"

#include <ztk/auto_ptr.h>
#include <ztk/crit_sect.h>
#include <ztk/single_lock.h>

#include <map>

namespace CKavrel {

template <class Listener, class Thread>
class ListenerThreads {
public:
    ListenerThreads() = default;
    ~ListenerThreads() { stopAll(); }
    ListenerThreads(const ListenerThreads&) = delete;
    ListenerThreads& operator=(const ListenerThreads&) = delete;

    // Registers the listener and starts its thread; a registered one fails with `registered`.
    template <class Error>
    void add(Listener* listener, const typename Error::Text& registered)
    {
        ztk::single_lock lock(m_lock, true);
        if (m_threads.count(listener))
            throw Error(registered);
        ztk::auto_ptr<Thread> thread(new Thread(listener));
        m_threads.emplace(listener, thread);
        try {
            thread->start();
        } catch (...) {
            // A listener without a thread would never hear anything.
            m_threads.erase(listener);
            throw kcl::Exception();
        }
    }

    // Returns once the listener's current delivery (if any) has returned; an unknown one fails
    // with `unknown`.
    template <class Error>
    void remove(Listener* listener, const typename Error::Text& unknown)
    {
        ztk::auto_ptr<Thread> thread;
        {
            ztk::single_lock lock(m_lock, true);
            auto found = m_threads.find(listener);
            if (found == m_threads.end())
                throw Error(unknown);
            thread = found->second;
            m_threads.erase(found);
        }
        thread->stop();
    }

    // `enqueue`(thread) under the map's lock for every listener whose delivery has not ended
    // (one that failed would only pile up items); false when nobody listens.
    template <class Enqueue>
    bool forEachLive(Enqueue&& enqueue)
    {
        ztk::single_lock lock(m_lock, true);
        for (auto& [listener, thread] : m_threads)
            if (!thread->ended())
                enqueue(*thread);
        return !m_threads.empty();
    }

    // Stops every thread; items not yet delivered are dropped.
    void stopAll() noexcept
    {
        std::map<Listener*, ztk::auto_ptr<Thread>> threads;
        {
            ztk::single_lock lock(m_lock, true);
            threads.swap(m_threads);
        }
        for (auto& [listener, thread] : threads)
            thread->stop();
    }

private:
    ztk::crit_sect m_lock;
    std::map<Listener*, ztk::auto_ptr<Thread>> m_threads;
};

} // namespace CKavrel
