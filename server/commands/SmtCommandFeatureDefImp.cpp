/*
 * Connect searches the owning component for a connected incoming SMT feature and keeps its
 * interface in m_smt until Disconnect clears it. Both return at once when the connected flag
 * already has the wanted state. Otherwise they change m_smt and the flag together under the
 * feature lock.
 */
#include "SmtCommandFeatureDefImp.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

} // namespace

STDMETHODIMP SmtCommandFeatureDefImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            _com_issue_error(E_POINTER);
        const IKV_ElectronicComponentFeaturePtr found =
            chain::findFeature(owner, {L"ProtocolDirection", L"In", L"FeatureType", L"SMT", L"Connected", L"true"});
        if (!found || !chain::isConnected(found))
            throw ESmtCommandImp(errors::smtNotConnected);
        // Reached after both checks, so a failed Connect leaves m_smt and the flag as they were.
        m_smt.set(chain::innerInterface<IKV_SMTPtr>(found));
        setConnected(true);
    });
}

STDMETHODIMP SmtCommandFeatureDefImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_smt.clear();
        setConnected(false);
    });
}

} // namespace CKavrel
