#include "ForceSAPoll.h"

#include "ChainLinks.h"
#include "CommandErrors.h"

#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>

#include <windows.h>

#include <memory>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The time left of the poll, in milliseconds. The limit is kept in 64 bits, so a long time-out
// does not wrap into a short one.
class PollClock {
public:
    explicit PollClock(unsigned long timeoutSeconds)
        : m_limitMs(static_cast<double>(timeoutSeconds) * 1000.0), m_startMs(kcl::getPreciseTime() * 1000.0)
    {
    }
    bool timeLeft() const { return m_limitMs - (kcl::getPreciseTime() * 1000.0 - m_startMs) > 0.0; }

private:
    double m_limitMs;
    double m_startMs;
};

Array request(unsigned char value)
{
    kcl::detail::NewVariantArray bytes(1);
    V_VT(&bytes.elements()[0]) = VT_UI1;
    V_UI1(&bytes.elements()[0]) = value;
    return Array(bytes.release());
}

bool transactionOpen(IKV_Transaction* transaction)
{
    long status = 0;
    return transaction && SUCCEEDED(transaction->get_Status(&status)) && status == 1;
}

// Whether the reply is the expected byte; a reply of another length fails a strict poll.
bool answered(const ForceSaPoll& poll, SAFEARRAY* reply)
{
    const Array held(reply);
    const kcl::detail::VariantArrayReader values(reply);
    if (values.count() != 1) {
        if (poll.strict)
            throw ECommonCommandImp(errors::commandUnexpectedReply);
        return false;
    }
    return kcl::detail::toByte(values.at(0)) == poll.expected;
}

// A failed transfer: a strict poll passes it on once the transaction is no longer open.
void judge(const ForceSaPoll& poll, HRESULT hr, IUnknown* channel, const IID& iid, IKV_Transaction* transaction)
{
    if (SUCCEEDED(hr) || !poll.strict || transactionOpen(transaction))
        return;
    chain::check(hr, channel, iid);
}

bool streamAttempt(const ForceSaPoll& poll, IKV_Transaction* transaction, IKV_Stream* raw)
{
    const Array message = request(poll.send);
    const HRESULT written = raw->Write(transaction, 0, message.get());
    if (FAILED(written)) {
        if (!poll.strict)
            chain::check(written, raw, IID_IKV_Stream);
        judge(poll, written, raw, IID_IKV_Stream, transaction);
        return false;
    }
    SAFEARRAY* reply = nullptr;
    const HRESULT read = raw->Read(transaction, 4, 1, &reply);
    if (FAILED(read)) {
        judge(poll, read, raw, IID_IKV_Stream, transaction);
        return false;
    }
    return answered(poll, reply);
}

// The input stream's line at 19200 baud for the poll, its rate before put back at the end.
class PollRate {
public:
    PollRate(IKV_Transaction* transaction, IKV_Stream* input) : m_transaction(transaction)
    {
        if (input)
            m_settings = chain::innerInterface<IKV_SerialSettingsPtr>(input);
        if (!m_settings)
            return;
        chain::check(m_settings->BaudRate(&m_held), m_settings, IID_IKV_SerialSettings);
        chain::check(m_settings->SetBaudRate(transaction, kForceSaBaudRate), m_settings, IID_IKV_SerialSettings);
    }
    void restore()
    {
        if (m_settings)
            chain::check(m_settings->SetBaudRate(m_transaction, m_held), m_settings, IID_IKV_SerialSettings);
    }
    // On a failure the rate is put back before the failure is passed on; the failure wins.
    void restoreQuietly() noexcept
    {
        if (m_settings)
            m_settings->SetBaudRate(m_transaction, m_held);
    }

private:
    IKV_Transaction* m_transaction;
    IKV_SerialSettingsPtr m_settings;
    long m_held = 0;
};

} // namespace

void pollStream(const ForceSaPoll& poll, IKV_Transaction* transaction, IKV_Stream* raw, IKV_Stream* input)
{
    PollRate rate(transaction, input);
    bool done = false;
    try {
        const PollClock clock(poll.timeoutSeconds);
        while (!done && clock.timeLeft())
            done = streamAttempt(poll, transaction, raw);
    } catch (...) {
        rate.restoreQuietly();
        throw;
    }
    rate.restore();
    if (!done)
        poll.timedOut();
}

void pollI2C(const ForceSaPoll& poll, IKV_Transaction* transaction, IKV_I2C* raw)
{
    const PollClock clock(poll.timeoutSeconds);
    while (clock.timeLeft()) {
        Sleep(1);
        const Array message = request(poll.send);
        const HRESULT written = raw->Write(transaction, message.get());
        judge(poll, written, raw, IID_IKV_I2C, transaction);
        if (FAILED(written))
            continue;
        SAFEARRAY* reply = nullptr;
        const HRESULT read = raw->Read(transaction, 1, &reply);
        judge(poll, read, raw, IID_IKV_I2C, transaction);
        if (SUCCEEDED(read) && answered(poll, reply))
            return;
    }
    poll.timedOut();
}

} // namespace CKavrel
