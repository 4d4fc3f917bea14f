/*
 * Hands messages on to another messenger, found through the physical connector. Connect checks the
 * connector's direction, finds the partner's outgoing messenger and stores it in m_inner; the
 * message calls then fetch it through requireInner, which fails when none is stored. Sends and
 * receives hold the feature lock for the length of the inner call, so a Disconnect from another
 * thread waits for them to end.
 */
#include "SerialOnePassThroughImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"
#include "SerialOneFrame.h"

#include <ztk/single_lock.h>

#include <memory>

namespace CKavrel {
namespace {

// The bus partner's outgoing messenger, connected; null when there is none.
IKV_ElectronicComponentFeaturePtr findOutMessenger(IKV_Connector* connector)
{
    const auto held = chain::filterOf({L"ProtocolDirection", L"Out", L"FeatureType", L"Messenger", L"Connected", L"true"});
    IKV_ElectronicComponentFeaturePtr found;
    chain::check(connector->FindConnectedFeature(held.get(), &found), connector, IID_IKV_Connector);
    return found;
}

bool hasProperty(IKV_Properties* object, const wchar_t* name)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    chain::check(object->HasProperty(_bstr_t(name), &has), object, IID_IKV_Properties);
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    return has != VARIANT_FALSE;
}

} // namespace

IKV_MessengerPtr SerialOnePassThroughImp::requireInner()
{
    IKV_MessengerPtr inner = m_inner.get();
    if (!inner)
        throw ESerialOnePassThroughImp(errors::serialPassNotConnected);
    return inner;
}

STDMETHODIMP SerialOnePassThroughImp::Connect()
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr connectorFeature = chain::physicalConnector(this, component());
        const IKV_ConnectorPtr connector(connectorFeature);
        const IKV_PropertiesPtr properties(connectorFeature);
        if (!connector || !properties)
            _com_issue_error(E_POINTER);
        const bool hasDirection = hasProperty(properties, L"direction");
        const _bstr_t direction = hasDirection ? chain::propertyText(properties, L"direction") : _bstr_t(L"");
        // The direction decides between three cases: "master", compared with case, is refused; one
        // of length 0 is set to "slave" below; another value, or a connector without the property,
        // is taken as it is.
        if (hasDirection && wcscmp(chain::textOf(direction), L"master") == 0)
            throw ESerialOnePassThroughImp(errors::serialPassNotConnected);
        const IKV_ElectronicComponentFeaturePtr found = findOutMessenger(connector);
        if (!found)
            throw ESerialOnePassThroughImp(errors::serialPassNotConnected);
        // The search already asks for a connected messenger; one that is found but not connected
        // gets an error of its own.
        if (!chain::isConnected(found))
            throw ESerialOnePassThroughImp(errors::serialPassInnerNotConnected);
        // Written after the messenger is found and checked, so that a failed search leaves the
        // connector's direction as it was.
        if (hasDirection && direction.length() == 0)
            chain::setPropertyText(properties, L"direction", L"slave");
        m_inner.set(chain::innerInterface<IKV_MessengerPtr>(found));
        setConnected(true);
    });
}

STDMETHODIMP SerialOnePassThroughImp::Disconnect()
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        // The connector's direction is not set back here; the next Connect accepts a "slave" left
        // from this one.
        m_inner.clear();
        setConnected(false);
    });
}

STDMETHODIMP SerialOnePassThroughImp::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        ztk::single_lock lock(featureLock(), true);
        // The inner result and its error information pass unchanged.
        return requireInner()->SendMessage(transaction, timeout, message);
    });
}

STDMETHODIMP SerialOnePassThroughImp::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        ztk::single_lock lock(featureLock(), true);
        // `message` is not tested here and reaches the inner messenger as it came.
        return requireInner()->ReceiveMessage(transaction, timeout, message);
    });
}

// The limit is fixed by the framing, so the inner messenger is not asked and need not be there.
long SerialOnePassThroughImp::maxSize()
{
    ztk::single_lock lock(featureLock(), true);
    return serialone::kMaxPayload;
}

STDMETHODIMP SerialOnePassThroughImp::MaxSendSize(long* size)
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        requireArgument(size);
        *size = maxSize();
    });
}

STDMETHODIMP SerialOnePassThroughImp::MaxReceiveSize(long* size)
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        requireArgument(size);
        *size = maxSize();
    });
}

// The inner messenger is the one that joins, through its IKV_Resource interface; this feature
// keeps nothing of the transaction.
STDMETHODIMP SerialOnePassThroughImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SerialOnePassThrough, [&] {
        const IKV_ResourcePtr resource(requireInner());
        if (!resource)
            _com_issue_error(E_POINTER);
        chain::check(resource->JoinTransaction(transaction), resource, IID_IKV_Resource);
    });
}

} // namespace CKavrel
