/*
 * Connect obtains the messenger first, because the uid of the raw feature is read from it, then
 * looks that feature up on the component and stores the interfaces it offers. Disconnect drops the
 * messenger and the stored channels. JoinTransaction waits for an earlier, different transaction,
 * then joins the messenger and one raw channel, taken from a copy of the stored set. The feature
 * lock guards the channels and m_resourceLock the holder, while Connect also runs its steps under
 * the execute lock.
 */
#include "RawAccessCommonImp.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"

#include <kcl/Exception.h>
#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

// The feature's IKV_Resource joined to the transaction; E_POINTER without one.
void joinResourceOf(IUnknown* link, IKV_Transaction* transaction)
{
    if (!link)
        _com_issue_error(E_POINTER);
    chain::joinInner(link, transaction);
}

} // namespace

RawAccessCommonImp::RawAccessCommonImp() = default;
RawAccessCommonImp::~RawAccessCommonImp() = default;

RawAccessCommonImp::Channels RawAccessCommonImp::channels()
{
    ztk::single_lock lock(featureLock(), true);
    return m_channels;
}

void RawAccessCommonImp::store(Channels found)
{
    ztk::single_lock lock(featureLock(), true);
    m_channels = std::move(found);
}

RawAccessCommonImp::Channels RawAccessCommonImp::findChannels()
{
    const IKV_PropertiesPtr messenger = chain::innerInterface<IKV_PropertiesPtr>(communicationFeature());
    if (!messenger)
        _com_issue_error(E_POINTER);
    const _bstr_t rawUid = chain::propertyText(messenger, L"Raw");
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        _com_issue_error(E_POINTER);
    const IKV_ElectronicComponentFeaturePtr raw = chain::featureOf(owner, rawUid);
    Channels found{chain::innerInterface<IKV_StreamPtr>(raw), chain::innerInterface<IKV_I2CPtr>(raw), nullptr};
    store(found);
    if (!found.rawStream && !found.rawI2C)
        throw EGenericCommandImp(errors::genericNotConnected);
    // I2C alone is enough: no input stream is looked for, and inputStream stays null.
    if (!found.rawStream) {
        if (!chain::isConnected(raw))
            throw EGenericCommandImp(errors::genericNotConnected);
        return found;
    }
    const IKV_ElectronicComponentFeaturePtr input =
        chain::findFeature(owner, {L"FeatureType", L"Stream", L"Connected", L"true", L"ProtocolDirection", L"In"});
    if (input)
        found.inputStream = chain::innerInterface<IKV_StreamPtr>(input);
    store(found);
    // Null when no feature matched the search, and also when the match gave no stream interface.
    if (!found.inputStream)
        _com_issue_error(E_POINTER);
    if (!chain::isConnected(input) || !chain::isConnected(raw))
        throw EGenericCommandImp(errors::genericNotConnected);
    return found;
}

STDMETHODIMP RawAccessCommonImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        ztk::single_lock lock(executeLock(), true);
        connectMessenger();
        findChannels();
        setConnected(true);
    });
}

STDMETHODIMP RawAccessCommonImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        releaseMessenger();
        store({});
        setConnected(false);
    });
}

STDMETHODIMP RawAccessCommonImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        if (!transaction)
            throw kcl::Exception::invalidParameter();
        ATL::CComPtr<IKV_Transaction> holder;
        {
            // Held just long enough to copy the pointer, so the wait below does not block other
            // threads that need m_resourceLock.
            ztk::single_lock lock(m_resourceLock, true);
            holder = m_holder;
        }
        if (holder) {
            VARIANT_BOOL same = VARIANT_FALSE;
            chain::check(holder->IsSameTransaction(transaction, &same), holder, IID_IKV_Transaction);
            // Joining the same transaction again must not wait, since it would be waiting for its
            // own completion.
            if (same != VARIANT_TRUE)
                chain::check(holder->WaitForCompletion(), holder, IID_IKV_Transaction);
        }
        joinResourceOf(communicationFeature(), transaction);
        const Channels raw = channels();
        // The stream wins when the raw feature offers both interfaces; with neither, the messenger
        // alone is joined.
        if (raw.rawStream)
            joinResourceOf(raw.rawStream, transaction);
        else if (raw.rawI2C)
            joinResourceOf(raw.rawI2C, transaction);
        // The holder is recorded last, so a failed wait or join leaves the earlier one in place.
        ztk::single_lock lock(m_resourceLock, true);
        m_holder = transaction;
    });
}

} // namespace CKavrel
