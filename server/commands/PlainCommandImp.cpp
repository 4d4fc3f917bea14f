/*
 * Connect fails with the not-implemented error and leaves the connected flag alone, while
 * Disconnect does nothing but clear that flag.
 */
#include "PlainCommandImp.h"

#include "CommandErrors.h"
#include "ComOperation.h"

namespace CKavrel {

STDMETHODIMP PlainCommandImp::Connect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature,
                        [&] { throw ECommonCommandImp(errors::commandNotImplemented); });
}

STDMETHODIMP PlainCommandImp::Disconnect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] { setConnected(false); });
}

} // namespace CKavrel
