/*
 * Forwards messages to a DDC connection object that Connect has a factory create, and spaces the
 * transfers in time. Each transfer calls pace, which works from m_lastSend and m_lastReceive, and
 * then renews its own stamp once the inner link has succeeded. The setters go through
 * changeSetting, which tells the inner link before the member changes; LoadFromProperties changes
 * the members alone. Transfers, settings and stamps share the feature lock.
 */
#include "DDCInImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "properties/FeatureChain.h"

#include <kcl/Conversions.h>
#include <kcl/PreciseTime.h>
#include <ztk/single_lock.h>

#include <cwchar>
#include <string>

namespace CKavrel {
namespace {

constexpr wchar_t kDDCProtocol[] = L"{D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}";

// Pairs a property name with the member it fills, so that one loop can load all four gaps.
struct WaitSetting {
    const wchar_t* name;
    long DDCInImp::*value;
};

std::wstring formatted(const wchar_t* format, unsigned long value)
{
    // The longest result for a 32-bit value, such as 0xffffffff or 4294967295, takes 10
    // characters, so it fits with room to spare.
    wchar_t text[24];
    swprintf(text, 24, format, value);
    return text;
}

// Takes seconds and gives whole milliseconds, cutting the fraction: 15.5 ms counts as 15. For pace
// this errs towards a slightly longer wait.
long elapsedMs(double now, double then)
{
    return static_cast<long>((now - then) * 1000.0);
}

// Shared by loading and by SetChecksumAlgorithm, so both accept just 1 and 2. A refused number
// raises EDDC2BI, while a text that is no number raises EDDCIn.
void checkAlgorithm(long algorithm)
{
    if (algorithm != 1 && algorithm != 2)
        throw EDDC2BI(errors::ddc2biInvalidChecksum);
}

} // namespace

// Both stamps start at construction, so a transfer made right afterwards is held back as well.
// m_lastSend is declared and set first, so that first transfer is normally treated as following a
// receive.
DDCInImp::DDCInImp() : m_lastSend(kcl::getPreciseTime()), m_lastReceive(kcl::getPreciseTime()) {}

HRESULT DDCInImp::FinalConstruct()
{
    // Publishes the member defaults as properties, so they can be read before anything has been
    // loaded.
    return comOperation(CLSID_DDCIn, [&] { saveSettings(true); });
}

void DDCInImp::saveSettings(bool atCreation)
{
    // At creation the first three are written as hexadecimal texts, later as the saved forms.
    chain::setPropertyText(this, L"ChecksumAlgorithm", formatted(atCreation ? L"0x%lx" : L"%lu", m_checksumAlgorithm).c_str());
    // The default of 100000 is written as 0x186a0 at creation and as 100000 on a later save.
    chain::setPropertyText(this, L"Frequency", formatted(atCreation ? L"0x%lx" : L"%lu", m_frequency).c_str());
    // The address is hexadecimal in both cases; the default appears as 0x6e.
    chain::setPropertyText(this, L"I2CAddress", formatted(L"0x%lx", m_address).c_str());
    // These names carry a [private,nonpersist] prefix when written, while LoadFromProperties asks
    // for them without it.
    const std::pair<const wchar_t*, long> waits[] = {
        {L"[private,nonpersist]WriteAfterWriteWaitTime", m_writeAfterWrite},
        {L"[private,nonpersist]WriteAfterReadWaitTime", m_writeAfterRead},
        {L"[private,nonpersist]ReadAfterReadWaitTime", m_readAfterRead},
        {L"[private,nonpersist]ReadAfterWriteWaitTime", m_readAfterWrite},
    };
    for (const auto& [name, value] : waits)
        chain::setPropertyText(this, name, std::to_wstring(value).c_str());
}

STDMETHODIMP DDCInImp::Connect()
{
    return comOperation(CLSID_DDCIn, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The way to the connection runs from the physical connector to a DDCOut factory for this
        // protocol, and from there to the object the factory creates.
        const IKV_ElectronicComponentFeaturePtr connectorFeature = chain::physicalConnector(this, component());
        const IKV_ConnectorPtr connector = chain::asConnector(connectorFeature);
        const IKV_ElectronicComponentFeaturePtr factory = chain::findFactory(connector, L"DDCOut", kDDCProtocol);
        if (!factory)
            throw EDDCIn(errors::ddcInInnerNotConnected);
        const IKV_QueryPropertyPtr properties = createFeatureChainProperties(this, nullptr);
        // A feature that does not offer IKV_DDCFactory leaves this pointer null, which is reported
        // as E_POINTER.
        const IKV_DDCFactoryPtr ddcFactory(factory);
        if (!ddcFactory)
            _com_issue_error(E_POINTER);
        IKV_DDCPtr created;
        chain::check(ddcFactory->Create(properties, &created), ddcFactory, IID_IKV_DDCFactory);
        // Create may report success and still hand back no object.
        if (!created)
            _com_issue_error(E_POINTER);
        setInnerMessenger(chain::innerInterface<IKV_MessengerPtr>(created));
        // If the link cannot be marked connected, the inner messenger is dropped again, so a
        // failed Connect does not leave one behind.
        try {
            setConnected(true);
        } catch (...) {
            setInnerMessenger(nullptr);
            throw;
        }
    });
}

STDMETHODIMP DDCInImp::Disconnect()
{
    return comOperation(CLSID_DDCIn, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The settings and time stamps survive a disconnect; until the next Connect the setters
        // change only the stored values.
        setInnerMessenger(nullptr);
        setConnected(false);
    });
}

// Each value is stored as soon as it passes its check, so those read before a refused property
// stay in effect. The inner link is not told of the new values here.
STDMETHODIMP DDCInImp::LoadFromProperties()
{
    return comOperation(CLSID_DDCIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        long value = 0;
        if (!kcl::parseInteger(chain::textOf(chain::propertyText(this, L"Frequency")), value))
            throw EDDCIn(errors::ddcInInvalidFrequency);
        m_frequency = static_cast<unsigned long>(value);

        const unsigned long address = chain::addressValue(chain::textOf(chain::propertyText(this, L"I2CAddress")));
        // m_address holds one byte, so 0x100 would be cut to 0 if it were let through.
        if (address > 255)
            throw EDDCIn(errors::ddcInInvalidAddress);
        m_address = static_cast<unsigned char>(address);

        if (!kcl::parseInteger(chain::textOf(chain::propertyText(this, L"ChecksumAlgorithm")), value))
            throw EDDCIn(errors::ddcInInvalidChecksum);
        // The text must be a number and the number a known algorithm before the member changes.
        checkAlgorithm(value);
        m_checksumAlgorithm = static_cast<unsigned long>(value);

        const WaitSetting waits[] = {
            {L"WriteAfterWriteWaitTime", &DDCInImp::m_writeAfterWrite},
            {L"WriteAfterReadWaitTime", &DDCInImp::m_writeAfterRead},
            {L"ReadAfterReadWaitTime", &DDCInImp::m_readAfterRead},
            {L"ReadAfterWriteWaitTime", &DDCInImp::m_readAfterWrite},
        };
        for (const WaitSetting& wait : waits) {
            const _bstr_t text = chain::propertyText(this, wait.name);
            if (!kcl::parseInteger(chain::textOf(text), value))
                errors::invalidTextProperty<EDDCIn>(wait.name, chain::textOf(text));
            // Writes through the member pointer of the entry, so the names and members in the
            // table must stay paired.
            this->*wait.value = value;
        }
    });
}

STDMETHODIMP DDCInImp::SaveToProperties()
{
    return comOperation(CLSID_DDCIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        saveSettings(false);
    });
}

// Picks the gap by the kind of the last transfer and the kind of the next, then takes off the time
// already gone. With m_writeAfterRead at 10 and the last receive 4 ms ago, a send sleeps 6 ms. The
// caller holds the feature lock, so no other transfer can slip in during the sleep.
void DDCInImp::pace(Transfer next)
{
    const double now = kcl::getPreciseTime();
    // Equal stamps count as a receive.
    const bool lastWasSend = m_lastReceive < m_lastSend;
    long wait = 0;
    if (next == Transfer::send)
        wait = lastWasSend ? m_writeAfterWrite - elapsedMs(now, m_lastSend) : m_writeAfterRead - elapsedMs(now, m_lastReceive);
    else
        wait = lastWasSend ? m_readAfterWrite - elapsedMs(now, m_lastSend) : m_readAfterRead - elapsedMs(now, m_lastReceive);
    // A gap set to zero or below gives no wait at all.
    if (wait > 0)
        Sleep(static_cast<DWORD>(wait));
}

STDMETHODIMP DDCInImp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_DDCIn, [&] {
        ztk::single_lock lock(featureLock(), true);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        pace(Transfer::send);
        chain::check(inner->SendMessage(transaction, timeout, message), inner, IID_IKV_Messenger);
        // Taken after the inner call returns, so the gap runs from the end of the transfer. A
        // failed send leaves the old stamp in place.
        m_lastSend = kcl::getPreciseTime();
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpSent, message);
    });
}

STDMETHODIMP DDCInImp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_DDCIn, [&] {
        requireArgument(message);
        ztk::single_lock lock(featureLock(), true);
        const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
        pace(Transfer::receive);
        SAFEARRAY* received = nullptr;
        chain::check(inner->ReceiveMessage(transaction, timeout, &received), inner, IID_IKV_Messenger);
        // As with a send, only a successful receive moves the stamp, and it does so before the
        // dump adds its own time.
        m_lastReceive = kcl::getPreciseTime();
        chain::dump(static_cast<IKV_Messenger*>(this), kDumpReceived, received);
        *message = received;
    });
}

// The inner limit is returned as it is, because this link adds nothing to a message.
long DDCInImp::innerSize(HRESULT (STDMETHODCALLTYPE IKV_Messenger::*query)(long*))
{
    ztk::single_lock lock(featureLock(), true);
    const ATL::CComPtr<IKV_Messenger> inner = requireInnerMessenger();
    long size = 0;
    chain::check((inner.p->*query)(&size), inner, IID_IKV_Messenger);
    return size;
}

STDMETHODIMP DDCInImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_DDCIn, [&] {
        requireArgument(size);
        *size = innerSize(&IKV_Messenger::MaxSendSize);
    });
}

STDMETHODIMP DDCInImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_DDCIn, [&] {
        requireArgument(size);
        *size = innerSize(&IKV_Messenger::MaxReceiveSize);
    });
}

template <class Store, class Forward>
void DDCInImp::changeSetting(IKV_Transaction* transaction, Store&& store, Forward&& forward)
{
    ztk::single_lock lock(featureLock(), true);
    checkHeldTransaction(transaction);
    // A missing inner link is allowed here, unlike in a transfer: the setting is then just stored.
    // The same holds for an inner link that does not offer IKV_DDCSettings.
    const ATL::CComPtr<IKV_Messenger> inner = innerMessenger();
    if (inner) {
        const IKV_DDCSettingsPtr settings = chain::innerInterface<IKV_DDCSettingsPtr>(inner);
        if (settings)
            chain::check(forward(settings.GetInterfacePtr()), settings, IID_IKV_DDCSettings);
    }
    // Must stay last: a value that the inner link refuses raises an error above and leaves the
    // member unchanged.
    store();
}

STDMETHODIMP DDCInImp::SetFrequency(IKV_Transaction* transaction, long frequency)
{
    return comOperation(CLSID_DDCIn, [&] {
        changeSetting(
            transaction, [&] { m_frequency = static_cast<unsigned long>(frequency); },
            [&](IKV_DDCSettings* settings) { return settings->SetFrequency(transaction, frequency); });
    });
}

STDMETHODIMP DDCInImp::SetI2CAddress(IKV_Transaction* transaction, long address)
{
    return comOperation(CLSID_DDCIn, [&] {
        // Masked once so that the inner link and the member get the same value: 0x16E becomes 0x6E
        // in both. LoadFromProperties refuses such an address instead.
        const long lowByte = address & 0xFF;
        changeSetting(
            transaction, [&] { m_address = static_cast<unsigned char>(lowByte); },
            [&](IKV_DDCSettings* settings) { return settings->SetI2CAddress(transaction, lowByte); });
    });
}

STDMETHODIMP DDCInImp::SetChecksumAlgorithm(IKV_Transaction* transaction, long algorithm)
{
    return comOperation(CLSID_DDCIn, [&] {
        {
            // Checked ahead of the algorithm so that a caller without the transaction gets that
            // error first. The lock is released again after this block, so changeSetting repeats
            // the check under its own lock.
            ztk::single_lock lock(featureLock(), true);
            checkHeldTransaction(transaction);
        }
        checkAlgorithm(algorithm);
        changeSetting(
            transaction, [&] { m_checksumAlgorithm = static_cast<unsigned long>(algorithm); },
            [&](IKV_DDCSettings* settings) { return settings->SetChecksumAlgorithm(transaction, algorithm); });
    });
}

// Reading a setting needs the feature lock but, unlike changing it, no held transaction. The
// answer is the stored value; the inner link is not asked.
STDMETHODIMP DDCInImp::Frequency(long* frequency)
{
    return comOperation(CLSID_DDCIn, [&] {
        requireArgument(frequency);
        ztk::single_lock lock(featureLock(), true);
        *frequency = static_cast<long>(m_frequency);
    });
}

STDMETHODIMP DDCInImp::I2CAddress(long* address)
{
    return comOperation(CLSID_DDCIn, [&] {
        requireArgument(address);
        ztk::single_lock lock(featureLock(), true);
        *address = m_address;
    });
}

STDMETHODIMP DDCInImp::ChecksumAlgorithm(long* algorithm)
{
    return comOperation(CLSID_DDCIn, [&] {
        requireArgument(algorithm);
        ztk::single_lock lock(featureLock(), true);
        *algorithm = static_cast<long>(m_checksumAlgorithm);
    });
}

} // namespace CKavrel
