// The base of the SMT commands: a generic command whose channel is the component's connected
// incoming SMT feature ("ProtocolDirection" "In"), not the user messenger; a join still goes to
// the user messenger found at that moment.
#pragma once

#include "GenericCommandFeatureDefImp.h"
#include "resources/LockedInner.h"

namespace CKavrel {

class ATL_NO_VTABLE SmtCommandFeatureDefImp : public GenericCommandFeatureDefImp {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

protected:
    // The SMT feature held from Connect to Disconnect (null before and after): a counted copy, so
    // an Execute keeps it alive while Disconnect runs on another thread.
    IKV_SMTPtr smtFeature() { return m_smt.get(); }

private:
    LockedInner<IKV_SMTPtr> m_smt;
};

} // namespace CKavrel
