/*
 * Finds the way from a memory-in feature to its plug-in memory: the connector first, then the out
 * feature found through it, then the accessor that feature's factory creates, each stage checked
 * before the next uses it.
 */
#include "MemoryInLink.h"

#include "properties/FeatureChain.h"

namespace CKavrel {

IKV_MemoryAccessorPtr createMemoryConnection(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component)
{
    const IKV_ElectronicComponentFeaturePtr connectorFeature = chain::physicalConnector(feature, component);
    if (!chain::isConnected(connectorFeature))
        throw EMemIn(errors::memInNotConnected);
    const IKV_ConnectorPtr connector = chain::asConnector(connectorFeature);
    const IKV_ElectronicComponentFeaturePtr factory = chain::findFactory(connector, L"MemOut", kMemoryProtocol);
    if (!factory)
        throw EMemIn(errors::memInNoOutPair);
    if (!chain::isConnected(factory))
        throw EMemIn(errors::memInOutNotConnected);
    // Create receives this property object built from the feature, not the feature itself.
    const IKV_QueryPropertyPtr properties = createFeatureChainProperties(feature, nullptr);
    const IKV_MemoryAccessorFactoryPtr memoryFactory = chain::innerInterface<IKV_MemoryAccessorFactoryPtr>(factory);
    if (!memoryFactory)
        _com_issue_error(E_POINTER);
    IKV_MemoryAccessorPtr created;
    chain::check(memoryFactory->Create(properties, &created), memoryFactory, IID_IKV_MemoryAccessorFactory);
    // A Create that reports success but hands back no accessor still fails, so the pointer
    // returned is not null.
    if (!created)
        _com_issue_error(E_POINTER);
    return created;
}

} // namespace CKavrel
