// The base of the commands that talk to the board: a command that is a feature of its
// electronic component, finds the component's user messenger when it connects, keeps the
// board commands' shared settings (chip buffer, time limits) and forwards a caller's join to
// the messenger (getInnerResource, for PassThroughResourceImp).
//
//   class ATL_NO_VTABLE CThing : public CComObjectRootEx<CComMultiThreadModel>,
//                                public CMultiDispatch<CThing, GenericCommandFeatureDefImp,
//                                                      PassThroughResourceImp<CThing, IKV_Resource>>,
//                                public GenericCommandErrorInfo, public Debug::DbgRefCounter { ... };
#pragma once

#include "CommandImp.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE GenericCommandFeatureDefImp : public FeatureImp, public CommandImp {
public:
    // Declares "[private,nonpersist]MaxTransactionTimeout" and
    // "[private,nonpersist]SleepTimeBetweenSendAndReceive".
    GenericCommandFeatureDefImp();
    ~GenericCommandFeatureDefImp() override;

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    // "<Name>: Command Successful.\r\n".
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;

    // The resource of the component's user messenger, looked up afresh; null when it has none.
    ATL::CComPtr<IKV_Resource> getInnerResource();

    // The messenger found at Connect; null before and after.
    IKV_MessengerPtr communicationFeature();

    unsigned long chipBufferAddress() const { return m_chipBufferAddress; }
    unsigned long chipBufferSize() const { return m_chipBufferSize; }
    unsigned long maxTransactionTimeout() const { return m_maxTransactionTimeout; }
    unsigned long sleepTimeBetweenSendAndReceive() const { return m_sleepTimeBetweenSendAndReceive; }

    using FeatureImp::component;

protected:
    // Connect's gate and look-up: the "PhysicalConnector" feature must be connected, then the
    // user messenger is stored as the communication feature and must be connected.
    void connectMessenger();
    void releaseMessenger() { m_messenger = nullptr; }

private:
    // The component's user messenger feature (connected, "Messenger", "User"): 0x80045F30 when
    // there is no component or none matches.
    IKV_ElectronicComponentFeaturePtr findUserMessenger();
    void checkPhysicalConnector();

    IKV_MessengerPtr m_messenger;
    unsigned long m_chipBufferAddress = 0x1000;
    unsigned long m_chipBufferSize = 0x1000;
    unsigned long m_maxTransactionTimeout = 0xFFFF;
    unsigned long m_sleepTimeBetweenSendAndReceive = 10;
};

// The command's "Name", or "Unknown command name" when it has none.
_bstr_t commandNameOf(IKV_Properties* command);
// The result text of the board commands that have none of their own: "<Name>: Command Successful.\r\n".
_bstr_t genericResultText(IKV_Properties* command);
// The owning component's properties (E_POINTER without a component or the interface).
IKV_PropertiesPtr componentProperties(IKV_ElectronicComponent* component);
// A property's text read by the unsigned 32-bit conversion.
unsigned long numberProperty(IKV_Properties* object, const wchar_t* name);

using GenericCommandErrorInfo =
    ATL::ISupportErrorInfoImpl<&IID_IKV_Command, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                               &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>;

// The one request/reply exchange of the board commands, and the checks of what came back.
struct CommonCommandImp {
    // Sends the request through the command's messenger and returns the reply (the caller's),
    // both within the component's "CommandTimeout"; E_POINTER when the command never connected.
    static SAFEARRAY* exchange(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction, SAFEARRAY* request);
    // An acknowledgement is exactly one element 0x0C: "Unexpected command reply" for another
    // length, "ACK not received from the board" for another byte.
    static void checkAcknowledgement(SAFEARRAY* reply);
};

} // namespace CKavrel

#define GENERIC_COMMAND_COM_MAP_ENTRIES() \
    COM_INTERFACE_ENTRY(IKV_Command)      \
    COM_INTERFACE_ENTRY(IKV_Resource)     \
    FEATURE_COM_MAP_ENTRIES()

#define GENERIC_COMMAND_DISPATCH_ENTRIES()                                \
    MULTI_DISPATCH_ENTRY(IKV_Command, IID_IKV_Command, LIBID_CKavrel7)   \
    MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7) \
    FEATURE_DISPATCH_ENTRIES()
