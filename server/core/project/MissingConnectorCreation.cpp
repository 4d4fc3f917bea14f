/*
 * Makes a connector through a replacement function if one is set, and from the connector class
 * otherwise. The HRESULT passed along separates the two null results of the replacement step: S_OK
 * means that none is set and the class is used, E_FAIL that the replacement itself gave nothing,
 * which ends in the exception.
 */
#include "MissingConnectorCreation.h"

#include "connectors/ConnectorImp.h"

#include <kcl/Exception.h>

#include <mutex>

namespace CKavrel {
namespace {

std::mutex creationLock;
ConnectorCreation& replacedCreation()
{
    static ConnectorCreation creation;
    return creation;
}

// The creation that a test put in place, or null.
IDispatchPtr replacedConnector(HRESULT& hr)
{
    // Held while the replacement runs as well, so a replacement must not call
    // replaceConnectorCreationForTesting.
    const std::lock_guard<std::mutex> lock(creationLock);
    const ConnectorCreation& replaced = replacedCreation();
    if (!replaced)
        return nullptr;
    IDispatchPtr connector = replaced();
    hr = connector ? S_OK : E_FAIL;
    return connector;
}

// The chip database's connector class (creation string "Connector"), marked missing.
IDispatchPtr missingConnector(HRESULT& hr)
{
    ATL::CComObject<ConnectorImp>* created = nullptr;
    hr = ATL::CComObject<ConnectorImp>::CreateInstance(&created);
    if (FAILED(hr))
        return nullptr;
    // CreateInstance leaves the count at zero; this pointer takes the first reference, before
    // markMissing is called.
    IDispatchPtr connector(static_cast<IKV_ElectronicComponentFeature*>(created));
    created->markMissing();
    return connector;
}

} // namespace

IKV_ElectronicComponentFeaturePtr createMissingConnector(IKV_Project*)
{
    HRESULT hr = S_OK;
    IDispatchPtr created = replacedConnector(hr);
    if (!created && SUCCEEDED(hr))
        created = missingConnector(hr);
    IKV_ElectronicComponentFeaturePtr connector;
    if (SUCCEEDED(hr))
        hr = created->QueryInterface(IID_IKV_ElectronicComponentFeature, reinterpret_cast<void**>(&connector));
    if (FAILED(hr))
        throw kcl::Exception(L"Could not create a connector COM object ", hr);
    return connector;
}

void replaceConnectorCreationForTesting(ConnectorCreation creation)
{
    const std::lock_guard<std::mutex> lock(creationLock);
    replacedCreation() = std::move(creation);
}

} // namespace CKavrel
