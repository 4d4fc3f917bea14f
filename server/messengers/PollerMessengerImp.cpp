/*
 * Forwards client messages to an inner messenger and polls that messenger from a worker thread
 * when no client has used it lately. Client transfers stamp m_lastTransfer, which the thread
 * compares with the clock before it polls. Connect and put_EnablePolling start the thread;
 * Disconnect, put_EnablePolling and the end of the object stop it and wait for it. Those waits can
 * happen under the feature lock, so the thread's own methods must not take that lock, or both
 * sides would wait for ever.
 */
#include "PollerMessengerImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "PollerThread.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <string>

namespace CKavrel {
namespace {

using Array = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr wchar_t kEnablePolling[] = L"EnablePolling";
constexpr wchar_t kPollingTime[] = L"PollingTime";
// In seconds, to match the precise clock; the sleep below is in milliseconds.
constexpr double kIdleSeconds = 0.25;
constexpr DWORD kBusySleepMs = 250;
constexpr long kPollLifespanMs = 999;

// The errors after which further polls are pointless. Others are dropped and the next round tries
// again.
bool endsPolling(HRESULT hr)
{
    return hr == errors::projectNotConnected.code || hr == errors::code(0x80045F3A);
}

bool hasProperty(IKV_Properties* object, const wchar_t* name)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    chain::check(object->HasProperty(_bstr_t(name), &has), object, IID_IKV_Properties);
    return has != VARIANT_FALSE;
}

} // namespace

// Defined here, where PollerThread is a complete type, because the unique_ptr member must be able
// to delete it.
PollerMessengerImp::PollerMessengerImp() = default;

PollerMessengerImp::~PollerMessengerImp()
{
    stopPolling();
}

// Writes the defaults ("true" and "250") as properties, so a later LoadFromProperties finds both
// names.
HRESULT PollerMessengerImp::FinalConstruct()
{
    return comOperation(CLSID_PollerMessenger, [&] { saveSettings(); });
}

void PollerMessengerImp::FinalRelease()
{
    stopPolling();
}

void PollerMessengerImp::saveSettings()
{
    chain::setPropertyText(this, kEnablePolling, m_enabled ? L"true" : L"false");
    chain::setPropertyText(this, kPollingTime, std::to_wstring(m_pollingTime.load()).c_str());
}

STDMETHODIMP PollerMessengerImp::Connect()
{
    return comOperation(CLSID_PollerMessenger, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr inner = chain::dependency(this, component());
        if (!chain::isConnected(inner))
            throw EPollerStream(errors::pollerInnerNotConnected);
        // The inner messenger is set before the thread starts, so the first round already has
        // something to poll. If starting fails, the link is not marked connected.
        setInnerMessenger(chain::innerInterface<IKV_MessengerPtr>(inner));
        if (m_enabled)
            startPolling();
        setConnected(true);
    });
}

// Has no connected test: a repeated call finds no thread and clears what is already clear.
STDMETHODIMP PollerMessengerImp::Disconnect()
{
    return comOperation(CLSID_PollerMessenger, [&] {
        ztk::single_lock lock(featureLock(), true);
        // Whatever the enable flag says now, no poll may use the inner messenger after this.
        stopPolling();
        setInnerMessenger(nullptr);
        setConnected(false);
    });
}

STDMETHODIMP PollerMessengerImp::LoadFromProperties()
{
    return comOperation(CLSID_PollerMessenger, [&] {
        // Both names must exist before either value is applied. Loading sets only the flag and the
        // time; the thread is started or stopped by Connect, Disconnect and put_EnablePolling.
        for (const wchar_t* name : {kEnablePolling, kPollingTime})
            if (!hasProperty(this, name))
                throw EPollerStream(errors::pollerPropertyNotFound, L" : %s", name);
        const _bstr_t enable = chain::propertyText(this, kEnablePolling);
        const std::wstring enableText = chain::textOf(enable);
        if (enableText != L"true" && enableText != L"false")
            errors::invalidTextProperty<EPollerStream>(kEnablePolling, enableText.c_str());
        {
            ztk::single_lock lock(featureLock(), true);
            m_enabled = enableText == L"true";
        }
        const _bstr_t time = chain::propertyText(this, kPollingTime);
        try {
            m_pollingTime = static_cast<long>(kcl::toUnsigned32(chain::textOf(time)));
        } catch (const kcl::Exception&) {
            errors::invalidTextProperty<EPollerStream>(kPollingTime, chain::textOf(time));
        }
    });
}

STDMETHODIMP PollerMessengerImp::SaveToProperties()
{
    return comOperation(CLSID_PollerMessenger, [&] { saveSettings(); });
}

STDMETHODIMP PollerMessengerImp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        ztk::single_lock lock(featureLock(), true);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        chain::check(inner->SendMessage(transaction, timeout, message), inner, IID_IKV_Messenger);
        // Stamped only after success, so a failed transfer does not hold back the polling.
        m_lastTransfer = kcl::getPreciseTime();
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpSent, message);
    });
}

STDMETHODIMP PollerMessengerImp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        requireArgument(message);
        ztk::single_lock lock(featureLock(), true);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        SAFEARRAY* received = nullptr;
        chain::check(inner->ReceiveMessage(transaction, timeout, &received), inner, IID_IKV_Messenger);
        // Owns the array while the dump runs; the caller's pointer is written only once nothing
        // can fail any more.
        Array held(received);
        m_lastTransfer = kcl::getPreciseTime();
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpReceived, held.get());
        *message = held.release();
    });
}

// Shared by both size queries, which pass the interface method to call. An error is thrown before
// the caller's size is written.
long PollerMessengerImp::innerSize(HRESULT (STDMETHODCALLTYPE IKV_Messenger::*query)(long*))
{
    const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
    long size = 0;
    chain::check((inner.p->*query)(&size), inner, IID_IKV_Messenger);
    return size;
}

STDMETHODIMP PollerMessengerImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        requireArgument(size);
        *size = innerSize(&IKV_Messenger::MaxSendSize);
    });
}

STDMETHODIMP PollerMessengerImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        requireArgument(size);
        *size = innerSize(&IKV_Messenger::MaxReceiveSize);
    });
}

STDMETHODIMP PollerMessengerImp::get_PollingTime(long* ms)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        requireArgument(ms);
        *ms = m_pollingTime.load();
    });
}

STDMETHODIMP PollerMessengerImp::put_PollingTime(long ms)
{
    return comOperation(CLSID_PollerMessenger, [&] { m_pollingTime = ms; });
}

STDMETHODIMP PollerMessengerImp::get_EnablePolling(VARIANT_BOOL* enabled)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        requireArgument(enabled);
        ztk::single_lock lock(featureLock(), true);
        *enabled = m_enabled ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP PollerMessengerImp::put_EnablePolling(VARIANT_BOOL enabled)
{
    return comOperation(CLSID_PollerMessenger, [&] {
        ztk::single_lock lock(featureLock(), true);
        if (enabled == VARIANT_TRUE)
            startPolling();
        else if (enabled == VARIANT_FALSE)
            stopPolling();
        // Stored after the start, so a thread that could not be started leaves the old flag.
        // Polling may be enabled before Connect; the thread then skips its rounds until there is
        // an inner messenger.
        m_enabled = enabled == VARIANT_TRUE;
    });
}

// Under the feature lock. A thread that ended by itself (its project was not connected) is
// replaced.
void PollerMessengerImp::startPolling()
{
    if (m_thread && !m_thread->ended())
        return;
    m_thread.reset();
    if (!m_wakeEvent) {
        // Auto-reset and not signalled: one SetEvent ends one wait. A thread that ended by itself
        // leaves the event open, and it is used again here.
        m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!m_wakeEvent)
            throw EPollerStream(errors::pollerNoEvent);
    }
    // Must be true before the thread runs, since a stop or a fatal error left it false and the
    // loop would end after one round.
    m_run = true;
    auto thread = std::make_unique<PollerThread>(*this);
    thread->resume();
    m_thread = std::move(thread);
}

void PollerMessengerImp::stopPolling() noexcept
{
    if (!m_thread)
        return;
    // The flag goes down before the event is set, so the woken thread finds it false at the loop's
    // end. The handle is closed only after the thread has ended, because the thread waits on it.
    m_run = false;
    SetEvent(m_wakeEvent);
    m_thread.reset(); // waits for the thread
    ResetEvent(m_wakeEvent);
    CloseHandle(m_wakeEvent);
    m_wakeEvent = nullptr;
}

bool PollerMessengerImp::idleLongEnough() const
{
    return kcl::getPreciseTime() - m_lastTransfer.load() >= kIdleSeconds;
}

unsigned int PollerMessengerImp::pollUntilStopped()
{
    const DWORD pollingTime = static_cast<DWORD>(m_pollingTime.load());
    do {
        // In a do-while loop, continue jumps to the condition, so a stop is noticed here as well.
        // The event does not cut this sleep short, so a stop may have to wait up to 250 ms for it.
        if (!idleLongEnough()) {
            Sleep(kBusySleepMs);
            continue;
        }
        // Time-out and wake-up are treated alike: a thread woken by a stop may still poll once
        // before it tests the flag.
        WaitForSingleObject(m_wakeEvent, pollingTime);
        if (!innerMessenger())
            continue;
        try {
            pollOnce();
        } catch (const _com_error& error) {
            // Ends the loop at its condition; startPolling later sees the ended thread and
            // replaces it.
            if (endsPolling(error.Error()))
                m_run = false;
        } catch (...) {
            kcl::Log::trace(3, L"[poller thread] outer catch ( ... ) ");
        }
    } while (m_run.load());
    return 0;
}

// Runs one poll in a transaction of its own. It calls the inner messenger directly, not this
// link's ReceiveMessage, so no feature lock is taken and m_lastTransfer keeps counting client
// transfers only.
void PollerMessengerImp::pollOnce()
{
    const IKV_TransactionManagerPtr manager(project());
    if (!manager)
        _com_issue_error(E_POINTER);
    IKV_TransactionPtr transaction;
    chain::check(manager->CreateTransaction(kPollLifespanMs, &transaction), manager, IID_IKV_TransactionManager);
    // A local reference keeps the inner messenger alive through the whole poll.
    const ATL::CComPtr<IKV_Messenger> inner = innerMessenger();
    const IKV_ResourcePtr resource(inner.p);
    if (!inner || !resource)
        _com_issue_error(E_POINTER);
    chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    try {
        SAFEARRAY* received = nullptr;
        chain::check(inner->ReceiveMessage(transaction, 0, &received), inner, IID_IKV_Messenger);
        Array polled(received);
        // Closed before the dump, so the listeners are called after the poll's transaction has
        // ended.
        transaction->Close();
        // Called on this object directly: a reference taken here could make this thread the
        // one that destroys the link.
        Dump(kDumpReceived, polled.get());
    } catch (const _com_error& error) {
        transaction->Close();
        // Only errors that end polling reach the loop; a poll that failed for another reason is
        // forgotten.
        if (endsPolling(error.Error()))
            throw;
    } catch (...) {
        transaction->Close();
        kcl::Log::trace(3, L"[poller thread] inner catch ( ... ) ");
    }
}

} // namespace CKavrel
