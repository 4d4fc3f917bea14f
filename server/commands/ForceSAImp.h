// "ForceSA" and "ForceSA3": poll the board on the raw channel until it answers (Execute
// [time-out in seconds] and, for ForceSA3, [byte to send], [byte expected]; results empty).
// ForceSA sends 0x01 on a stream and 0x3E on I2C and waits for 0x3F; ForceSA3 takes its bytes
// from the arguments or from "StreamForceSaSendByte", "I2CForceSaSendByte" and
// "ForceSaReceiveByte". The default time-out is 10 seconds.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE ForceSAImp : public ConstructedCommand<ForceSAImp, RawAccessCommonImp, build::thrice> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    unsigned long m_defaultTimeout = 10;
};

class ATL_NO_VTABLE ForceSA3Imp : public ConstructedCommand<ForceSA3Imp, RawAccessCommonImp, build::thrice> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

private:
    unsigned char m_streamSendByte = 0x01;
    unsigned char m_i2cSendByte = 0x3E;
    unsigned char m_receiveByte = 0x3F;
    unsigned long m_defaultTimeout = 10;
};

} // namespace CKavrel
