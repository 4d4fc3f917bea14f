/*
 * Relays SMT requests and transaction joins to a forwarding feature found across the physical
 * connector. Connect looks that feature up once and keeps its IKV_SMT in m_inner; Send and
 * JoinTransaction use this reference until Disconnect clears it, and fail with smtPassNoForward
 * when it is empty.
 */
#include "SmtInPassThroughImp.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "LinkErrors.h"

#include <ztk/single_lock.h>

namespace CKavrel {

STDMETHODIMP SmtInPassThroughImp::Connect()
{
    return comOperation(CLSID_SmtInPassThrough, [&] {
        // A repeated Connect keeps the current inner feature and does not search again.
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentFeaturePtr connectorFeature = chain::physicalConnector(this, component());
        const IKV_ConnectorPtr connector = chain::asConnector(connectorFeature);
        const IKV_ElectronicComponentFeaturePtr forward = chain::findConnectedFeature(
            connector, {L"ProtocolDirection", L"Out", L"FeatureType", L"SMT", L"Connected", L"true"});
        if (!forward)
            throw ESmtInPassThroughImp(errors::smtPassNoForward);
        // The search matched the "Connected" property; the feature found is still tested through
        // isConnected, with an error of its own.
        if (!chain::isConnected(forward))
            throw ESmtInPassThroughImp(errors::smtPassInnerNotConnected);
        m_inner.set(chain::innerInterface<IKV_SMTPtr>(forward));
        // Set last, so a failure in any step above leaves the feature disconnected.
        setConnected(true);
    });
}

STDMETHODIMP SmtInPassThroughImp::Disconnect()
{
    return comOperation(CLSID_SmtInPassThrough, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_inner.clear();
        setConnected(false);
    });
}

STDMETHODIMP SmtInPassThroughImp::Send(IKV_Transaction* transaction, long port, SAFEARRAY* request,
                                       SAFEARRAY** response)
{
    return comOperation(CLSID_SmtInPassThrough, [&]() -> HRESULT {
        ztk::single_lock lock(featureLock(), true);
        const IKV_SMTPtr inner = m_inner.get();
        if (!inner)
            throw ESmtInPassThroughImp(errors::smtPassNoForward);
        // The forwarding feature's result and error information reach the caller as they are.
        return inner->Send(transaction, port, request, response);
    });
}

STDMETHODIMP SmtInPassThroughImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(CLSID_SmtInPassThrough, [&] {
        // Works without the feature lock: the local pointer holds its own reference, which keeps
        // the inner object alive if Disconnect runs meanwhile.
        const IKV_SMTPtr inner = m_inner.get();
        if (!inner)
            throw ESmtInPassThroughImp(errors::smtPassNoForward);
        chain::joinInner(inner, transaction);
    });
}

} // namespace CKavrel
