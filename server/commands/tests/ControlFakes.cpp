/*
 * Builds the simulated board that the control command tests talk to. A message starting with 0xFE
 * passes from the messenger's firmware to the SMT chip, whose bus leads to the register file at
 * 0x50 and the display at 0x37. The device-id feature sends its own request through its
 * component's user messenger and turns the reply into text. Tests add features by creation key and
 * drain the recorded requests between steps.
 */
#include "ControlFakes.h"

#include "ChainLinks.h"
#include "factory/CreationStrings.h"

#include <kcl/VariantArray.h>

namespace controltest {

HRESULT FirmwareDeviceId::FinalConstruct()
{
    return SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"DeviceId"));
}

STDMETHODIMP FirmwareDeviceId::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP FirmwareDeviceId::Disconnect()
{
    setConnected(false);
    return S_OK;
}

ATL::CComPtr<IKV_Resource> FirmwareDeviceId::getInnerResource()
{
    const IKV_ResourcePtr resource = CKavrel::chain::userMessenger(component());
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

STDMETHODIMP FirmwareDeviceId::ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id)
{
    return CKavrel::comOperation(IID_IKV_DeviceID, [&] {
        const IKV_MessengerPtr messenger = CKavrel::chain::userMessenger(component());
        const boardtest::Array request(boardtest::byteArray({0x30, static_cast<unsigned char>(address)}));
        CKavrel::chain::check(messenger->SendMessage(transaction, 1000, request.get()), messenger, IID_IKV_Messenger);
        SAFEARRAY* reply = nullptr;
        CKavrel::chain::check(messenger->ReceiveMessage(transaction, 1000, &reply), messenger, IID_IKV_Messenger);
        // The first reply byte is dropped and the rest becomes the text, so a reply of 0x01 0x41
        // 0x42 gives "AB". An empty reply has nothing to drop and gives an empty string, and
        // c_str() ends the text at the first zero byte.
        const Bytes bytes = boardtest::bytesOf(boardtest::Array(reply).get());
        *id = _bstr_t(std::string(bytes.begin() + (bytes.empty() ? 0 : 1), bytes.end()).c_str()).Detach();
    });
}

ControlBoard::ControlBoard()
{
    messenger->firmware.setHandler(0xFE, [this](const Bytes& message) { return smt.message(message); });
    displayBus.attach(0x50, displayRegisters);
    displayBus.attach(0x37, display);
    serialSide = boardsim::SmtSerialSide::installOn(smt);
    setComponentProperty(L"CommandTimeout", L"1000");
}

IKV_ElectronicComponentFeaturePtr ControlBoard::add(const wchar_t* key, const wchar_t* uid,
                                                    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties,
                                                    bool connect)
{
    const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
    // A key that creates nothing leaves lastAdd at its earlier value, so check the returned
    // pointer before trusting lastAdd.
    if (feature)
        lastAdd = add(feature, uid, properties, connect);
    return feature;
}

std::wstring ControlBoard::componentProperty(const wchar_t* name)
{
    return CKavrel::chain::textOf(CKavrel::chain::propertyText(IKV_PropertiesPtr(component), name));
}

std::vector<Bytes> ControlBoard::takeRequests()
{
    std::vector<Bytes> requests = messenger->firmware.received();
    messenger->firmware.clearReceived();
    return requests;
}

} // namespace controltest
