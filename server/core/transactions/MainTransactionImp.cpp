/*
 * Keeps a transaction's status, deadline and completion event under m_lock. initialise opens it;
 * Close, CloseWithError, Cancel, a finished wait and a status request after the deadline all go
 * through end, which records the final status, wakes waiters, leaves the manager's set and then
 * disposes. Dispose alone changes no status, so the last one set stays readable. Status changes
 * are reported to the manager with m_lock held.
 */
#include "MainTransactionImp.h"

#include "ComOperation.h"
#include "ServerErrors.h"
#include "TransactionIdCounter.h"
#include "TransactionPointers.h"

#include <kcl/PreciseTime.h>
#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

ztk::auto_ptr<ztk::event> makeCompletionEvent()
{
    try {
        return ztk::auto_ptr<ztk::event>(new ztk::event(false, true));
    } catch (const ztk::event::exception&) {
        throw ETransaction(errors::transactionEventFailed);
    }
}

} // namespace

MainTransactionImp::MainTransactionImp() : CommonTransactionImp(nextTransactionId()), m_completed(makeCompletionEvent()) {}

void MainTransactionImp::initialise(TransactionManagerLink* manager, LONG lifespanMs, bool announce)
{
    ztk::single_lock lock(m_lock, true);
    m_manager = manager;
    m_announced = announce;
    m_startTime = kcl::getPreciseTime();
    // The lifespan is in milliseconds and the clock in seconds: 1500 puts the deadline 1.5 after
    // the start.
    m_deadline = m_startTime + lifespanMs / 1000.0;
    if (announce && m_manager)
        m_manager->announce(this);
    setStatus(kStatusOpen);
}

void MainTransactionImp::setStatus(TransactionStatus status)
{
    if (m_disposed)
        throw ETransaction(errors::transactionDisposed);
    m_status = status;
    if (m_manager)
        m_manager->reportChange(this);
}

LONG MainTransactionImp::remainingMs() const
{
    return static_cast<LONG>((m_deadline - kcl::getPreciseTime()) * 1000.0);
}

void MainTransactionImp::end(TransactionStatus status)
{
    {
        ztk::single_lock lock(m_lock, true);
        // The first end holds: a waiter woken by Cancel must not turn it into Close.
        if (m_disposed || m_status >= kStatusClosed)
            return;
        traceEnding(status);
        setStatus(status);
        m_completed->set();
        if (m_announced && m_manager)
            m_manager->withdraw(this);
    }
    dispose();
}

STDMETHODIMP MainTransactionImp::Close()
{
    return comOperation(classId(), [&] { end(kStatusClosed); });
}

STDMETHODIMP MainTransactionImp::CloseWithError()
{
    return comOperation(classId(), [&] { end(kStatusClosedWithError); });
}

STDMETHODIMP MainTransactionImp::Cancel()
{
    return comOperation(classId(), [&] { end(kStatusCancelled); });
}

STDMETHODIMP MainTransactionImp::WaitForCompletion()
{
    return comOperation(classId(), [&] {
        LONG remaining = 0;
        {
            ztk::single_lock lock(m_lock, true);
            if (m_disposed || m_status != kStatusOpen)
                return;
            remaining = remainingMs();
        }
        // Waits without m_lock, or no other thread could end the transaction and set the event.
        // With nothing left of the lifespan the wait is skipped.
        if (remaining > 0)
            m_completed->lock(static_cast<unsigned long>(remaining));
        // Closes it when the time ran out; does nothing when another ending or a disposal came
        // first.
        end(kStatusClosed);
    });
}

STDMETHODIMP MainTransactionImp::get_Status(LONG* status)
{
    return comOperation(classId(), [&] {
        requireArgument(status);
        ztk::single_lock lock(m_lock, true);
        // end takes m_lock a second time on this thread, so the lock must allow re-entry. The
        // status is read afterwards and gives the closed value.
        if (!m_disposed && m_status == kStatusOpen && kcl::getPreciseTime() >= m_deadline)
            end(kStatusClosed);
        *status = m_status;
    });
}

STDMETHODIMP MainTransactionImp::get_ElapsedTime(double* seconds)
{
    return comOperation(classId(), [&] {
        requireArgument(seconds);
        ztk::single_lock lock(m_lock, true);
        *seconds = kcl::getPreciseTime() - m_startTime;
    });
}

STDMETHODIMP MainTransactionImp::get_EstimatedRemainingTime(double* seconds)
{
    return comOperation(classId(), [&] {
        requireArgument(seconds);
        ztk::single_lock lock(m_lock, true);
        const double progress = ownProgress();
        // Extrapolates the pace so far: a quarter done after 10 s gives 10 * 0.75 / 0.25 = 30 s
        // left. No progress gives the whole lifespan, which avoids dividing by zero.
        if (progress <= 0.0)
            *seconds = m_deadline - m_startTime;
        else if (progress < 1.0)
            *seconds = (kcl::getPreciseTime() - m_startTime) * (1.0 - progress) / progress;
        else
            *seconds = 0.0;
    });
}

STDMETHODIMP MainTransactionImp::Dispose()
{
    return comOperation(classId(), [&] { dispose(); });
}

void MainTransactionImp::dispose()
{
    if (m_disposed)
        return;
    trace(L"MainTransactionImp::raw_Dispose() with ID=%d");
    Children children;
    {
        ztk::single_lock lock(m_lock, true);
        // Checked again under the lock: two threads may both pass the first test, and only one may
        // take the children.
        if (m_disposed)
            return;
        m_manager.reset();
        children = takeChildren();
        // A thread in WaitForCompletion would otherwise sleep on until the deadline.
        m_completed->set();
        m_disposed = true;
    }
    CommonTransactionImp::dispose(children, true);
}

void MainTransactionImp::FinalRelease()
{
    try {
        dispose();
    } catch (...) {
    }
}

} // namespace CKavrel
