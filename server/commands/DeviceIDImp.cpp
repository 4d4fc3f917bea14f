/*
 * Publishes two time-outs as text properties and answers the COM calls of a device-id feature that
 * holds no connection: Disconnect just clears the connected flag, and a join has no inner resource
 * to go to.
 */
#include "DeviceIDImp.h"

#include "CommandErrors.h"
#include "ComOperation.h"
#include "resources/ResourceTemplates.h"

#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

namespace CKavrel {

DeviceIDImp::DeviceIDImp()
{
    withProperties([&](kcl::PropertyHelper& bag) {
        bag.setProperty(L"[private,nonpersist]CommandTimeout", kcl::format(L"%d", m_commandTimeout).c_str());
        bag.setProperty(L"[private,nonpersist]MaxTransactionTimeout", kcl::format(L"%d", m_maxTransactionTimeout).c_str());
    });
}

STDMETHODIMP DeviceIDImp::Connect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature,
                        [] { throw ECommonCommandImp(errors::commandNotImplemented); });
}

STDMETHODIMP DeviceIDImp::Disconnect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] { setConnected(false); });
}

STDMETHODIMP DeviceIDImp::ReadDeviceId(IKV_Transaction*, long, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP DeviceIDImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        // The null test comes first, so a missing transaction is reported as an invalid parameter
        // although the inner resource passed on is null too.
        if (!transaction)
            throw kcl::Exception::invalidParameter();
        detail::joinInner(nullptr, transaction);
    });
}

} // namespace CKavrel
