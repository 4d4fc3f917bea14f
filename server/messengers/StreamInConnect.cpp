/*
 * Builds the inner stream of a stream-in link and drains bytes that such a stream already holds.
 * The connect path runs from the link's physical connector to the first connector joined to it, on
 * to that partner's component, and to the stream factory there, which creates the connection from
 * the link's chain properties. Each step raises its own error, so the code tells how far the path
 * got.
 */
#include "StreamInConnect.h"

#include "ChainLinks.h"
#include "EarlyInput.h"
#include "properties/FeatureChain.h"

#include <atlcom.h>
#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <memory>
#include <vector>

namespace CKavrel {
namespace {

using OwnedArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The first connector on the connector's bus.
IKV_ElectronicComponentFeaturePtr firstConnectedConnector(IKV_Connector* connector)
{
    SAFEARRAY* found = nullptr;
    chain::check(connector->GetConnectedConnectors(VARIANT_FALSE, &found), connector, IID_IKV_Connector);
    const OwnedArray connectors(found);
    // A null array and an empty one mean the same here: nothing is joined to this connector.
    if (!found)
        throw EEC(errors::ecConnectorNotConnected);
    kcl::detail::VariantArrayReader reader(found);
    if (reader.count() == 0)
        throw EEC(errors::ecConnectorNotConnected);
    const VARIANT& first = reader.at(0);
    // An element may hold its object as IDispatch or as IUnknown; other types count as no object
    // and end in E_POINTER. The smart pointer below takes its own reference, so the partner
    // outlives the array.
    IUnknown* object = V_VT(&first) == VT_DISPATCH ? V_DISPATCH(&first)
                       : V_VT(&first) == VT_UNKNOWN ? V_UNKNOWN(&first)
                                                    : nullptr;
    const IKV_ElectronicComponentFeaturePtr partner(object);
    if (!partner)
        _com_issue_error(E_POINTER);
    return partner;
}

} // namespace

IKV_StreamPtr createStreamInConnection(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component,
                                       const wchar_t* protocol)
{
    const IKV_ElectronicComponentFeaturePtr connectorFeature = chain::physicalConnector(feature, component);
    const IKV_ConnectorPtr connector(connectorFeature);
    if (!chain::isConnected(connectorFeature))
        throw EEC(errors::ecFeatureNotConnected);
    if (!connector)
        _com_issue_error(E_POINTER);

    const IKV_ElectronicComponentFeaturePtr partner = firstConnectedConnector(connector);
    BSTR uid = nullptr;
    chain::check(partner->get_Uid(&uid), partner, IID_IKV_ElectronicComponentFeature);
    // The false argument makes the wrapper take over the string instead of copying it, so it is
    // freed here.
    const _bstr_t partnerUid(uid, false);
    IKV_ElectronicComponentPtr partnerComponent;
    chain::check(partner->get_ElectronicComponent(&partnerComponent), partner, IID_IKV_ElectronicComponentFeature);
    if (!partnerComponent)
        _com_issue_error(E_POINTER);

    // The partner's uid ties the search to the factory behind this very connector, as its
    // component may have stream factories on other connectors too.
    const OwnedArray filter =
        chain::filterOf({L"PhysicalConnector", partnerUid, L"FeatureType", L"StreamOut", L"protocol_UID", protocol});
    IKV_ElectronicComponentFeaturePtr factory;
    chain::check(partnerComponent->FindFeature(filter.get(), &factory), partnerComponent, IID_IKV_ElectronicComponent);
    if (!factory)
        throw EEC(errors::ecNoCounterpart);
    if (!chain::isConnected(factory))
        throw EEC(errors::ecFeatureNotConnected);

    const IKV_QueryPropertyPtr properties = createFeatureChainProperties(feature, nullptr);
    const IKV_StreamFactoryPtr streamFactory(factory);
    if (!streamFactory)
        _com_issue_error(E_POINTER);
    IKV_StreamPtr created;
    chain::check(streamFactory->Create(properties, &created), streamFactory, IID_IKV_StreamFactory);
    return created;
}

SAFEARRAY* takeWaitingBytes(IKV_Stream* connection, IKV_Transaction* transaction, long limit)
{
    ATL::CComPtr<IWaitingBytes> waiting;
    // The connection's own hand-over is preferred; the loop below serves connections without that
    // interface.
    if (SUCCEEDED(connection->QueryInterface(IID_IWaitingBytes, reinterpret_cast<void**>(&waiting))) && waiting) {
        SAFEARRAY* taken = nullptr;
        chain::check(waiting->TakeWaiting(transaction, limit, &taken), connection, IID_IKV_Stream);
        return taken;
    }
    std::vector<unsigned char> bytes;
    // With limit 3 and five bytes waiting, three reads are made and two bytes stay in the
    // connection. A limit of 0 or less reads nothing and gives an empty array.
    while (static_cast<long>(bytes.size()) < limit) {
        SAFEARRAY* read = nullptr;
        const HRESULT hr = connection->Read(transaction, 0, 1, &read);
        // Owned before the result is looked at, so the array is freed on the break and error paths
        // as well.
        const OwnedArray held(read);
        // A time-out is the normal end and must be tested before check; the bytes collected so far
        // are kept.
        if (hr == kTimeOutCode)
            break;
        chain::check(hr, connection, IID_IKV_Stream);
        const kcl::detail::VariantArrayReader values(held.get());
        // A successful read without data ends the loop too, otherwise it could repeat forever.
        if (values.count() == 0)
            break;
        for (long i = 0; i < values.count(); ++i)
            bytes.push_back(kcl::detail::toByte(values.at(i)));
    }
    SAFEARRAY* taken = kcl::toSafeArray(bytes.data(), static_cast<int>(bytes.size()));
    if (!taken)
        _com_issue_error(E_OUTOFMEMORY);
    return taken;
}

} // namespace CKavrel
