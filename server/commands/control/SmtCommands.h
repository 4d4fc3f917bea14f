// The SMT commands. "SMT" runs one SMT transaction on any port through its own SMT client over
// the user messenger and returns the reply payload. The others ask the chip's port 8 to act on
// its own buses through the component's incoming SMT feature: "SmtDDCRead" (0x35 address),
// "SmtI2CRead" (0x33 address count, in parts of at most 255 bytes), "SmtI2CWrite" (0x32
// address bytes), "SmtSerialOneRead" (0x37 and the component's "CommandTimeout" in units of
// 10 ms) and "SmtSerialOneWrite" (0x36 bytes). The reads give their bytes as a hex dump.
#pragma once

#include "CommandClasses.h"

#include <kcl/SmtClient.h>

namespace CKavrel {

class ATL_NO_VTABLE SMTImp : public ConstructedCommand<SMTImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;

private:
    kcl::SmtClient m_smt;
};

// A port-8 command: its request is sent with IKV_SMT::Send on port 8.
template <class T>
class ATL_NO_VTABLE SmtForwardCommand : public ConstructedCommand<T, SmtCommandFeatureDefImp, build::thrice> {
protected:
    // The reply payload of the request sent to port 8.
    SAFEARRAY* sendToPort8(IKV_Transaction* transaction, const std::vector<unsigned char>& request);
};

// The read commands' result text: the bytes as a hex dump under the command's "Name".
template <class T>
class ATL_NO_VTABLE SmtReadCommand : public SmtForwardCommand<T> {
public:
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

class ATL_NO_VTABLE SmtDDCReadImp : public SmtReadCommand<SmtDDCReadImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE SmtI2CReadImp : public SmtReadCommand<SmtI2CReadImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE SmtSerialOneReadImp : public SmtReadCommand<SmtSerialOneReadImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE SmtI2CWriteImp : public SmtForwardCommand<SmtI2CWriteImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE SmtSerialOneWriteImp : public SmtForwardCommand<SmtSerialOneWriteImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
