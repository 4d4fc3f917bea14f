// The thread that hands one client listener its items, in order, from a queue of its own, in
// the multithreaded apartment, so that whoever queues never waits for the listener. A failing
// delivery ends the thread; items not yet delivered are dropped when it stops.
//
//   class LineThread : public DeliveryThread<IKV_PrintListener, _bstr_t> {
//       HRESULT deliver(IKV_PrintListener* listener, _bstr_t& line) override { return listener->OnPrint(line); }
//   };
#pragma once

#include <kcl/Exception.h>
#include <kcl/ScopedCoInitialize.h>
#include <ztk/crit_sect.h>
#include <ztk/single_lock.h>
#include <ztk/thread_obj.h>

#include <atlcom.h>

#include <atomic>
#include <deque>
#include <utility>

namespace CKavrel {

template <class Listener, class Item>
class DeliveryThread : public ztk::thread_obj {
public:
    explicit DeliveryThread(Listener* listener)
        : ztk::thread_obj(ztk::auto_ptr<ztk::logger>(), ztk::string("")),
          m_listener(listener),
          m_event(CreateEventW(nullptr, TRUE, TRUE, nullptr))
    {
        if (!m_event)
            throw kcl::Exception();
    }
    ~DeliveryThread() override
    {
        stop();
        CloseHandle(m_event);
    }

    void enqueue(Item item)
    {
        ztk::single_lock lock(m_queueLock, true);
        m_queue.push_back(std::move(item));
        SetEvent(m_event);
    }
    // Stops the thread and, unless called on it, waits until it has ended.
    void stop() noexcept
    {
        {
            // Under the queue's lock, so that a pass that finds the queue empty cannot reset
            // the event after this has set it.
            ztk::single_lock lock(m_queueLock, true);
            InterlockedExchange(&m_stop, 1);
            SetEvent(m_event);
        }
        if (!get_handle() || GetCurrentThreadId() == m_workerId.load())
            return;
        try {
            wait();
        } catch (...) {
            // a thread that cannot be waited for has ended or never ran
        }
    }
    // The listener failed: nothing more is delivered to it.
    bool ended() const { return m_ended.load(); }

protected:
    // One item to the listener; a failure ends the thread.
    virtual HRESULT deliver(Listener* listener, Item& item) = 0;

    unsigned int run() override
    {
        m_workerId = GetCurrentThreadId();
        kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
        while (InterlockedCompareExchange(&m_stop, 0, 0) == 0) {
            Item item{};
            if (takeHead(item) && FAILED(deliver(m_listener, item))) {
                m_ended = true;
                return 1;
            }
            WaitForSingleObject(m_event, INFINITE);
        }
        return 0;
    }

private:
    // At most one item a pass; the event is reset once the queue is empty, unless stopping.
    bool takeHead(Item& item)
    {
        ztk::single_lock lock(m_queueLock, true);
        bool taken = false;
        if (!m_queue.empty()) {
            item = std::move(m_queue.front());
            m_queue.pop_front();
            taken = true;
        }
        if (m_queue.empty() && InterlockedCompareExchange(&m_stop, 0, 0) == 0)
            ResetEvent(m_event);
        return taken;
    }

    ATL::CComPtr<Listener> m_listener;
    ztk::crit_sect m_queueLock;
    std::deque<Item> m_queue;
    HANDLE m_event;
    volatile LONG m_stop = 0;
    std::atomic<unsigned long> m_workerId{0};
    std::atomic<bool> m_ended{false};
};

} // namespace CKavrel
