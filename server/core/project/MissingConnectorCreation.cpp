#include "MissingConnectorCreation.h"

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

IDispatchPtr createConnector(IKV_Project* project, HRESULT& hr)
{
    {
        const std::lock_guard<std::mutex> lock(creationLock);
        if (const ConnectorCreation& replaced = replacedCreation()) {
            IDispatchPtr connector = replaced();
            hr = connector ? S_OK : E_FAIL;
            return connector;
        }
    }
    IDispatchPtr connector;
    hr = project->CreateObject(_bstr_t(L"Connector"), &connector);
    return connector;
}

} // namespace

IKV_ElectronicComponentFeaturePtr createMissingConnector(IKV_Project* project)
{
    HRESULT hr = S_OK;
    const IDispatchPtr created = createConnector(project, hr);
    IKV_ElectronicComponentFeaturePtr connector;
    if (SUCCEEDED(hr))
        hr = created->QueryInterface(IID_IKV_ElectronicComponentFeature, reinterpret_cast<void**>(&connector));
    if (FAILED(hr))
        throw kcl::Exception(L"Could not create a connector COM object ", hr);
    // The connector's missing flag is set here once the connector class is in the server.
    return connector;
}

void replaceConnectorCreationForTesting(ConnectorCreation creation)
{
    const std::lock_guard<std::mutex> lock(creationLock);
    replacedCreation() = std::move(creation);
}

} // namespace CKavrel
