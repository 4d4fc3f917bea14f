// Connecting a link that speaks SMT over its component's user messenger (DDC out forward, the
// SMT "In" feature): the messenger becomes the link's inner messenger and its SMT client's.
#pragma once

#include "ChainLinks.h"
#include "resources/LockedInner.h"

#include <kcl/SmtClient.h>

namespace CKavrel {

// Fails with `noMessenger` when the component has no connected user messenger and with
// `notConnected` when it is no messenger or its feature is not connected; in that last case
// both references stay set.
template <class Error>
void connectSmtToUserMessenger(IKV_ElectronicComponent* component, LockedInner<IKV_MessengerPtr>& inner,
                               kcl::SmtClient& smt, const typename Error::Text& noMessenger,
                               const typename Error::Text& notConnected)
{
    const IKV_ElectronicComponentFeaturePtr found = chain::userMessenger(component);
    if (!found)
        throw Error(noMessenger);
    const IKV_MessengerPtr messenger = chain::innerInterface<IKV_MessengerPtr>(found);
    inner.set(messenger);
    if (!messenger)
        throw Error(notConnected);
    smt.setMessenger(messenger);
    if (!chain::isConnected(found))
        throw Error(notConnected);
}

} // namespace CKavrel
