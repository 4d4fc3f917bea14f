// The base of the transactions that have a state of their own (TransactionImp and
// TransactionGroupImp): status, lifespan, completion event, disposal and the link to the
// project's transaction manager. An open transaction past its deadline reads as closed.
#pragma once

#include "CommonTransactionImp.h"
#include "TransactionManagerLink.h"

#include <ztk/auto_ptr.h>
#include <ztk/event.h>

#include <atomic>

namespace CKavrel {

enum TransactionStatus : LONG {
    kStatusCreated = 0,
    kStatusOpen = 1,
    kStatusClosed = 2,
    kStatusCancelled = 3,
    kStatusClosedWithError = 4,
};

class ATL_NO_VTABLE MainTransactionImp : public CommonTransactionImp {
public:
    // Called once by the creator: times from now, announcement, status open.
    void initialise(TransactionManagerLink* manager, LONG lifespanMs, bool announce);

    STDMETHODIMP Close() override;
    STDMETHODIMP CloseWithError() override;
    STDMETHODIMP Cancel() override;
    STDMETHODIMP WaitForCompletion() override;
    STDMETHODIMP get_Status(LONG* status) override;
    STDMETHODIMP get_ElapsedTime(double* seconds) override;
    STDMETHODIMP get_EstimatedRemainingTime(double* seconds) override;
    STDMETHODIMP Dispose() override;

    void FinalRelease();

protected:
    MainTransactionImp();

    // The coclass that names this class's failures.
    virtual const CLSID& classId() const = 0;
    // Writes the trace line of an ending operation, if the class has one.
    virtual void traceEnding(TransactionStatus status) const = 0;

    LONG status() const { return m_status; }
    bool isDisposed() const { return m_disposed; }
    double deadline() const { return m_deadline; }
    ztk::auto_ptr<TransactionManagerLink> manager() const { return m_manager; }
    // Milliseconds to the deadline, truncated toward zero; negative when it has passed.
    LONG remainingMs() const;

private:
    void end(TransactionStatus status);
    void setStatus(TransactionStatus status);
    void dispose();

    LONG m_status = kStatusCreated;
    ztk::auto_ptr<TransactionManagerLink> m_manager;
    double m_startTime = 0.0;
    double m_deadline = 0.0;
    ztk::auto_ptr<ztk::event> m_completed;
    std::atomic<bool> m_disposed{false};
    bool m_announced = true;
};

} // namespace CKavrel
