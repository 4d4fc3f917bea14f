// "MailBoxTest": sends one 68-byte mailbox block (seventeen 32-bit words, least significant
// byte first, from the "Input" values; the rest zero) through the messenger named by its
// "Dependency" and returns the reply as it came. "SendTimeout" and "ReceiveTimeout" (1000 ms,
// and when their text is no number) bound the two transfers.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE MailBoxTestImp : public ConstructedCommand<MailBoxTestImp, PlainCommandImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The "Dependency" messenger's resource, looked up at every join.
    ATL::CComPtr<IKV_Resource> getInnerResource();

    unsigned long sendTimeout() const { return m_sendTimeout; }
    unsigned long receiveTimeout() const { return m_receiveTimeout; }

private:
    // The feature named by "Dependency"; 0x80045F30 when the component gives none.
    IKV_ElectronicComponentFeaturePtr dependency();

    unsigned long m_sendTimeout = 1000;
    unsigned long m_receiveTimeout = 1000;
};

} // namespace CKavrel
