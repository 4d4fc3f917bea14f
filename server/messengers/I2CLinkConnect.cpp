/*
 * Finds the factory that can serve an I2C link and has it make the connection object. The search
 * goes from the feature's physical connector to the factory on it, and each must already be
 * connected before anything is created. The helpers raise each failure in the class chosen for the
 * connecting link.
 */
#include "I2CLinkConnect.h"

#include "ChainLinks.h"
#include "LinkErrors.h"
#include "properties/FeatureChain.h"

namespace CKavrel {
namespace {

[[noreturn]] void notConnected(I2CLink link)
{
    // For the in link this failure and a missing out pair are raised as EDDCIn, so a handler for
    // EI2C alone does not catch them.
    if (link == I2CLink::in)
        throw EDDCIn(errors::ddcInFeatureNotConnected);
    throw EI2COut(errors::i2cOutNotConnected);
}

[[noreturn]] void noOutPair(I2CLink link)
{
    if (link == I2CLink::in)
        throw EDDCIn(errors::ddcInNoOutPair);
    throw EI2COut(errors::i2cOutNoOutPair);
}

[[noreturn]] void noCounterpart(I2CLink link)
{
    if (link == I2CLink::in)
        throw EI2C(errors::i2cNoCounterpart);
    throw EI2COut(errors::i2cOutNoCounterpart);
}

} // namespace

IKV_I2CPtr createI2CConnection(I2CLink link, IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component)
{
    const IKV_ElectronicComponentFeaturePtr connectorFeature = chain::physicalConnector(feature, component);
    const IKV_ConnectorPtr connector = chain::asConnector(connectorFeature);
    if (!chain::isConnected(connectorFeature))
        notConnected(link);
    const IKV_ElectronicComponentFeaturePtr factory = chain::findFactory(connector, L"I2COut", chain::kI2CProtocol);
    if (!factory)
        noOutPair(link);
    if (!chain::isConnected(factory))
        notConnected(link);
    const IKV_QueryPropertyPtr properties = createFeatureChainProperties(feature, nullptr);
    const IKV_I2CFactoryPtr i2cFactory(factory);
    // The conversion queries for the interface and leaves null when the factory does not support
    // it.
    if (!i2cFactory)
        _com_issue_error(E_POINTER);
    IKV_I2CPtr created;
    chain::check(i2cFactory->Create(properties, &created), i2cFactory, IID_IKV_I2CFactory);
    // Create may succeed and still hand back nothing, which is reported as a missing counterpart.
    if (!created)
        noCounterpart(link);
    return created;
}

} // namespace CKavrel
