// The base of the accessors over commands: a feature holding the component's read and write
// commands, owned by one transaction at a time (IKV_Resource), which also joins both commands;
// every transfer first checks that its transaction is the owner and still open.
#pragma once

#include "CKavrel7.h"
#include "ServerPointers.h"
#include "features/FeatureImp.h"
#include "resources/ResourceOwner.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE AccessorCommonImp : public FeatureImp, public IKV_Resource {
public:
    ~AccessorCommonImp() override;

    // Waits while another open transaction owns the accessor; "Feature is not connected"
    // without both commands.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

protected:
    // EAccessorCommon "Transaction is invalid" unless `transaction` is the owner, "Transaction
    // has expired id=N" unless the owner is open.
    void checkTransaction(IKV_Transaction* transaction);
    // The component's connected command feature of that "Name"; null when none or no command.
    IKV_CommandPtr findConnectedCommand(BSTR name);
    // Cancels the owner, if any (Disconnect).
    void cancelOwner();

    // Guarded by the feature lock.
    IKV_CommandPtr m_read;
    IKV_CommandPtr m_write;

private:
    ResourceOwner m_owner;
};

} // namespace CKavrel
