/*
 * Connects commands to the user's messenger and exchanges requests for replies through it. Connect
 * stores the messenger, communicationFeature hands it to CommonCommandImp::exchange, and
 * Disconnect releases it, so an exchange needs an earlier Connect. A join does not use the stored
 * pointer but searches for the messenger again. Settings are text properties: the chip buffer and
 * CommandTimeout belong to the component, the other two to the command itself.
 */
#include "GenericCommandFeatureDefImp.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <string>

namespace CKavrel {
namespace {

const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

} // namespace

// There is no fallback here, so a caller whose property may be missing tests hasProperty first, as
// LoadFromProperties does for the chip buffer.
unsigned long numberProperty(IKV_Properties* object, const wchar_t* name)
{
    return kcl::toUnsigned32(chain::textOf(chain::propertyText(object, name)));
}

IKV_PropertiesPtr componentProperties(IKV_ElectronicComponent* component)
{
    if (!component)
        _com_issue_error(E_POINTER);
    // The smart pointer takes over the reference that QueryInterface adds, so no separate Release
    // is needed.
    IKV_PropertiesPtr properties;
    chain::check(component->QueryInterface(IID_IKV_Properties, reinterpret_cast<void**>(&properties)), component,
                 IID_IUnknown);
    return properties;
}

GenericCommandFeatureDefImp::GenericCommandFeatureDefImp()
{
    // Declares both names with the member defaults; LoadFromProperties later reads them without
    // testing that they exist.
    withProperties([&](kcl::PropertyHelper& bag) {
        bag.setProperty(L"[private,nonpersist]MaxTransactionTimeout", std::to_wstring(m_maxTransactionTimeout).c_str());
        bag.setProperty(L"[private,nonpersist]SleepTimeBetweenSendAndReceive",
                        std::to_wstring(m_sleepTimeBetweenSendAndReceive).c_str());
    });
}

GenericCommandFeatureDefImp::~GenericCommandFeatureDefImp() = default;

IKV_ElectronicComponentFeaturePtr GenericCommandFeatureDefImp::findUserMessenger()
{
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        throw EGenericCommandImp(errors::genericNoMessenger);
    // The list holds pairs of a property name and its wanted value, so the strings must keep this
    // order.
    const IKV_ElectronicComponentFeaturePtr found =
        chain::findFeature(owner, {L"Connected", L"true", L"FeatureType", L"Messenger", L"User", L"true"});
    if (!found)
        throw EGenericCommandImp(errors::genericNoMessenger);
    return found;
}

void GenericCommandFeatureDefImp::checkPhysicalConnector()
{
    // The connector is optional: without the property the check passes. Once it is there, the
    // feature it names must exist and be connected.
    if (!chain::hasProperty(this, L"PhysicalConnector"))
        return;
    const _bstr_t uid = chain::propertyText(this, L"PhysicalConnector");
    const IKV_ElectronicComponentPtr owner = component();
    if (!owner)
        _com_issue_error(E_POINTER);
    IKV_ElectronicComponentFeaturePtr feature;
    chain::check(owner->GetFeature(uid, &feature), owner, IID_IKV_ElectronicComponent);
    if (!feature)
        throw EGenericCommandImp(errors::genericNoMessenger);
    if (!chain::isConnected(feature))
        throw EGenericCommandImp(errors::genericNotConnected);
}

STDMETHODIMP GenericCommandFeatureDefImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        if (connected())
            return;
        // The flag is set last. If the search throws, it stays unset and the next Connect tries
        // again.
        connectMessenger();
        setConnected(true);
    });
}

void GenericCommandFeatureDefImp::connectMessenger()
{
    // Checked before the search, so an unconnected connector is reported as such and not as a
    // missing messenger.
    checkPhysicalConnector();
    const IKV_ElectronicComponentFeaturePtr messengerFeature = findUserMessenger();
    m_messenger = chain::innerInterface<IKV_MessengerPtr>(messengerFeature);
    if (!m_messenger)
        throw EGenericCommandImp(errors::genericNoMessenger);
    if (!chain::isConnected(messengerFeature))
        throw EGenericCommandImp(errors::genericNotConnected);
}

STDMETHODIMP GenericCommandFeatureDefImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        m_messenger = nullptr;
        setConnected(false);
    });
}

STDMETHODIMP GenericCommandFeatureDefImp::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        // Raises E_POINTER when the command has no component, before any setting is changed.
        const IKV_PropertiesPtr owner = componentProperties(component());
        // A component without these two properties leaves the members at their present values.
        if (chain::hasProperty(owner, L"ChipBufferAddress"))
            m_chipBufferAddress = numberProperty(owner, L"ChipBufferAddress");
        if (chain::hasProperty(owner, L"ChipBufferSize"))
            m_chipBufferSize = numberProperty(owner, L"ChipBufferSize");
        m_maxTransactionTimeout = numberProperty(this, L"MaxTransactionTimeout");
        m_sleepTimeBetweenSendAndReceive = numberProperty(this, L"SleepTimeBetweenSendAndReceive");
    });
}

STDMETHODIMP GenericCommandFeatureDefImp::SaveToProperties()
{
    return comOperation(kFeatureSource, [&] {
        chain::setPropertyText(this, L"MaxTransactionTimeout", kcl::format(L"%d", m_maxTransactionTimeout).c_str());
        chain::setPropertyText(this, L"SleepTimeBetweenSendAndReceive",
                               kcl::format(L"%d", m_sleepTimeBetweenSendAndReceive).c_str());
    });
}

STDMETHODIMP GenericCommandFeatureDefImp::GetResultText(SAFEARRAY*, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = genericResultText(this).Detach();
    });
}

_bstr_t commandNameOf(IKV_Properties* command)
{
    return chain::hasProperty(command, L"Name") ? chain::propertyText(command, L"Name") : _bstr_t(L"Unknown command name");
}

_bstr_t genericResultText(IKV_Properties* command)
{
    // A command without a "Name" property still gets a text: "Unknown command name: Command
    // Successful.", followed by the line break.
    return commandNameOf(command) + L": Command Successful.\r\n";
}

// Because it searches afresh, a join does not depend on this command's Connect. It raises the
// no-messenger error when the search finds none, and returns null when the messenger gives no
// resource.
ATL::CComPtr<IKV_Resource> GenericCommandFeatureDefImp::getInnerResource()
{
    const IKV_ElectronicComponentFeaturePtr messengerFeature = findUserMessenger();
    IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(messengerFeature);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

IKV_MessengerPtr GenericCommandFeatureDefImp::communicationFeature()
{
    return m_messenger;
}

// Sends one request and waits for one reply, each with the component's CommandTimeout, read again
// on every call so a changed property counts at once. A failed send throws before the receive, so
// no reply is awaited for a request that was not sent. The reply is returned as a raw array that
// the caller then owns.
SAFEARRAY* CommonCommandImp::exchange(GenericCommandFeatureDefImp* command, IKV_Transaction* transaction,
                                      SAFEARRAY* request)
{
    const IKV_PropertiesPtr owner = componentProperties(command->component());
    const long timeout = static_cast<long>(numberProperty(owner, L"CommandTimeout"));
    const IKV_MessengerPtr messenger = command->communicationFeature();
    // Null when no messenger is held, as after Disconnect.
    if (!messenger)
        _com_issue_error(E_POINTER);
    chain::check(messenger->SendMessage(transaction, timeout, request), messenger, IID_IKV_Messenger);
    SAFEARRAY* reply = nullptr;
    chain::check(messenger->ReceiveMessage(transaction, timeout, &reply), messenger, IID_IKV_Messenger);
    return reply;
}

void CommonCommandImp::checkAcknowledgement(SAFEARRAY* reply)
{
    const kcl::detail::VariantArrayReader bytes(reply);
    // The length is tested before the first element is read, so an empty reply ends here. The
    // bytes 0x0C 0x00 are an unexpected reply because there are two, a single 0x15 is a missing
    // acknowledgement, and only a single 0x0C passes.
    if (bytes.count() != 1)
        throw ECommonCommandImp(errors::commandUnexpectedReply);
    if (kcl::detail::toByte(bytes.at(0)) != 0x0C)
        throw ECommonCommandImp(errors::commandNoAck);
}

} // namespace CKavrel
