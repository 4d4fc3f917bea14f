#include "ControlFakes.h"

#include "ChainLinks.h"
#include "factory/CreationStrings.h"

#include <kcl/VariantArray.h>

namespace controltest {

STDMETHODIMP ReplyMessenger::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    if (emptyReplies > 0) {
        --emptyReplies;
        *message = kcl::detail::NewVariantArray(0).release();
        return S_OK;
    }
    return FirmwareMessenger::ReceiveMessage(transaction, timeout, message);
}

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
        const Bytes bytes = boardtest::bytesOf(boardtest::Array(reply).get());
        *id = _bstr_t(std::string(bytes.begin() + (bytes.empty() ? 0 : 1), bytes.end()).c_str()).Detach();
    });
}

ControlBoard::ControlBoard()
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
    ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
    component = static_cast<IKV_ElectronicComponent*>(chip);
    m_chip = chip;
    messenger = boardtest::make<ReplyMessenger>(messengerHolder);
    add(messengerHolder, L"msgr");
    messenger->firmware.setHandler(0xFE, [this](const Bytes& message) { return smt.message(message); });
    displayBus.attach(0x50, displayRegisters);
    displayBus.attach(0x37, display);
    serialSide = boardsim::SmtSerialSide::installOn(smt);
    setComponentProperty(L"CommandTimeout", L"1000");
}

ControlBoard::~ControlBoard()
{
    for (auto it = features.rbegin(); it != features.rend(); ++it)
        (*it)->Disconnect();
    IKV_DisposablePtr(component)->Dispose();
}

HRESULT ControlBoard::add(IKV_ElectronicComponentFeature* feature, const wchar_t* uid,
                          std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties, bool connect)
{
    feature->put_Uid(_bstr_t(uid));
    for (const auto& [name, value] : properties)
        IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(name), _bstr_t(value));
    HRESULT hr = m_chip->AddFeature(feature);
    if (SUCCEEDED(hr))
        hr = feature->LoadFromProperties();
    features.push_back(feature);
    if (SUCCEEDED(hr) && connect)
        hr = feature->Connect();
    lastAdd = hr;
    return hr;
}

IKV_ElectronicComponentFeaturePtr ControlBoard::add(const wchar_t* key, const wchar_t* uid,
                                                    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties,
                                                    bool connect)
{
    const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
    if (feature)
        add(feature, uid, properties, connect);
    return feature;
}

ATL::CComPtr<IKV_Transaction> ControlBoard::transaction(long lifespanMs)
{
    return transactions.createTransaction(lifespanMs);
}

void ControlBoard::setComponentProperty(const wchar_t* name, const wchar_t* value)
{
    IKV_PropertiesPtr(component)->SetProperty(_bstr_t(name), _bstr_t(value));
}

std::wstring ControlBoard::componentProperty(const wchar_t* name)
{
    return CKavrel::chain::textOf(CKavrel::chain::propertyText(IKV_PropertiesPtr(component), name));
}

std::vector<Bytes> ControlBoard::takeRequests()
{
    std::vector<Bytes> requests;
    for (const auto& received : messenger->firmware.received())
        requests.push_back(Bytes(received.begin(), received.end()));
    messenger->firmware.clearReceived();
    return requests;
}

} // namespace controltest
