/*
 * Plays the board for the tests: FirmwareMessenger records each request it accepts and has the
 * firmware prepare the reply that the next ReceiveMessage hands out, and Board puts that messenger
 * on a chip component. A fault queued by inject affects one exchange and is used up in
 * SendMessage, even when its effect shows only on receiving. One mutex guards the recordings, the
 * fault queue and the pending reply. The array helpers convert between vectors of variants and
 * SAFEARRAYs.
 */
#include "BoardFakes.h"

#include "CommandCreationStrings.h"
#include "MessengerCreationStrings.h"

#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

namespace boardtest {
namespace {

// The tests run in the multithreaded apartment, as the server's COM threads do.
class ComEnvironment : public testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    void TearDown() override { CoUninitialize(); }
};

// Registering from a global initializer puts the environment in place before the tests run.
// googletest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const g_com = testing::AddGlobalTestEnvironment(new ComEnvironment);

} // namespace

SAFEARRAY* variantArray(const std::vector<_variant_t>& values, long lowerBound)
{
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lowerBound};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    for (size_t i = 0; i < values.size(); ++i) {
        // SafeArrayPutElement counts from the array's lower bound: with a bound of 5, the third
        // value goes to index 7.
        LONG index = lowerBound + static_cast<LONG>(i);
        SafeArrayPutElement(array, &index, const_cast<VARIANT*>(static_cast<const VARIANT*>(&values[i])));
    }
    return array;
}

std::vector<_variant_t> valuesOf(SAFEARRAY* array)
{
    std::vector<_variant_t> values;
    if (!array)
        return values;
    const kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i)
        values.emplace_back(reader.at(i));
    return values;
}

_variant_t arrayValue(SAFEARRAY* array)
{
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&value) = array;
    // The false makes _variant_t take the VARIANT over without copying, so the caller must not
    // destroy the array afterwards.
    return _variant_t(value, false);
}

HRESULT FirmwareMessenger::FinalConstruct()
{
    SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"Messenger"));
    SetProperty(_bstr_t(L"User"), _bstr_t(L"true"));
    return S_OK;
}

STDMETHODIMP FirmwareMessenger::Connect()
{
    // Reports success while staying unconnected, so a caller notices the refusal only by looking
    // at the connected state.
    if (refuseConnect)
        return S_OK;
    setConnected(true);
    return S_OK;
}

STDMETHODIMP FirmwareMessenger::Disconnect()
{
    setConnected(false);
    return S_OK;
}

void FirmwareMessenger::inject(Fault fault, int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The new faults queue up behind those still waiting, one for each exchange.
    for (int i = 0; i < count; ++i)
        m_faults.push_back(fault);
}

void FirmwareMessenger::setReply(Bytes reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_reply = std::move(reply);
    // Lets ReceiveMessage succeed without a send before it; a later successful SendMessage
    // replaces this reply with the firmware's.
    m_replyReady = true;
}

std::vector<Bytes> FirmwareMessenger::requests()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returned as a copy made under the lock, so the caller can inspect it while further messages
    // arrive.
    return m_requests;
}

std::vector<std::vector<VARTYPE>> FirmwareMessenger::requestTypes()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requestTypes;
}

std::vector<long> FirmwareMessenger::timeouts()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timeouts;
}

STDMETHODIMP FirmwareMessenger::SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message)
{
    return CKavrel::comOperation(IID_IKV_Messenger, [&] {
        checkTransaction(transaction);
        const Bytes request = bytesOf(message);
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded ahead of any fault, so a send that times out leaves a time limit but no
        // request. ReceiveMessage adds its own entry, which makes two for a complete exchange.
        m_timeouts.push_back(timeout);
        const Fault* fault = m_faults.empty() ? nullptr : &m_faults.front();
        if (fault && *fault == Fault::timeOutSend) {
            // Removed before the throw, or the next send would meet the same fault again.
            m_faults.pop_front();
            throw kcl::Exception(L"Current operation has failed due to time out.", CKavrel::kTimeOutCode);
        }
        m_requests.push_back(request);
        std::vector<VARTYPE>& types = m_requestTypes.emplace_back();
        for (const _variant_t& element : valuesOf(message))
            types.push_back(V_VT(&element));
        // The firmware is given the request even when a fault is waiting; the remaining faults
        // change only what the caller gets back.
        m_reply = firmware.answer(request);
        m_replyReady = true;
        if (!fault)
            return;
        switch (*fault) {
        case Fault::nak:
            // One byte other than the 0x0C that acknowledges a write.
            m_reply = {0x0B};
            break;
        case Fault::wrongLength:
            m_reply.push_back(0x00);
            break;
        case Fault::wrongFirst:
            // Flipping all eight bits is sure to change the byte: 0x46 becomes 0xB9.
            if (!m_reply.empty())
                m_reply[0] ^= 0xFF;
            break;
        case Fault::timeOutReceive:
            // The reply stays stored but is not ready, so the next receive times out.
            m_replyReady = false;
            break;
        case Fault::emptyReply:
            m_reply.clear();
            // Marks the empty reply as intended; without the flag ReceiveMessage would treat it as
            // a time-out.
            m_emptyReply = true;
            break;
        case Fault::timeOutSend:
            break;
        }
        m_faults.pop_front();
    });
}

STDMETHODIMP FirmwareMessenger::ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message)
{
    return CKavrel::comOperation(IID_IKV_Messenger, [&] {
        checkTransaction(transaction);
        std::lock_guard<std::mutex> lock(m_lock);
        m_timeouts.push_back(timeout);
        if (!m_replyReady || (m_reply.empty() && !m_emptyReply))
            throw kcl::Exception(L"Current operation has failed due to time out.", CKavrel::kTimeOutCode);
        // A reply is handed out once; receiving again without a new one times out.
        m_replyReady = false;
        m_emptyReply = false;
        kcl::detail::NewVariantArray reply(static_cast<long>(m_reply.size()));
        for (size_t i = 0; i < m_reply.size(); ++i) {
            V_VT(&reply.elements()[i]) = VT_I4;
            V_I4(&reply.elements()[i]) = m_reply[i];
        }
        *message = reply.release();
    });
}

STDMETHODIMP FirmwareMessenger::MaxSendSize(long* size)
{
    *size = maxSend;
    return S_OK;
}

STDMETHODIMP FirmwareMessenger::MaxReceiveSize(long* size)
{
    *size = maxReceive;
    return S_OK;
}

Board::Board()
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
    ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
    // CreateInstance returns an object with no references, and this assignment takes the first.
    // m_chip stays a plain pointer and relies on this member to keep the chip alive.
    component = static_cast<IKV_ElectronicComponent*>(chip);
    m_chip = chip;
    messenger = make<FirmwareMessenger>(messengerHolder);
    add(messengerHolder, L"msgr");
}

Board::~Board()
{
    // Disconnected in reverse order, so the messenger, added first, goes last, after the features
    // that may work through it.
    for (auto it = features.rbegin(); it != features.rend(); ++it)
        (*it)->Disconnect();
    IKV_DisposablePtr(component)->Dispose();
}

HRESULT Board::add(IKV_ElectronicComponentFeature* feature, const wchar_t* uid,
                   std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties, bool connect)
{
    // The uid and the properties are set before LoadFromProperties is called, so that the feature
    // can find them there.
    feature->put_Uid(_bstr_t(uid));
    for (const auto& [name, value] : properties)
        IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(name), _bstr_t(value));
    HRESULT hr = m_chip->AddFeature(feature);
    if (SUCCEEDED(hr))
        hr = feature->LoadFromProperties();
    // Kept even when adding or loading failed, so the destructor disconnects it too; the first
    // failure is what gets returned.
    features.push_back(feature);
    if (SUCCEEDED(hr) && connect)
        hr = feature->Connect();
    return hr;
}

ATL::CComPtr<IKV_Transaction> Board::transaction(long lifespanMs)
{
    return transactions.createTransaction(lifespanMs);
}

void Board::setComponentProperty(const wchar_t* name, const wchar_t* value)
{
    IKV_PropertiesPtr(component)->SetProperty(_bstr_t(name), _bstr_t(value));
}

const std::vector<CKavrel::CreationString>& chainKeys()
{
    // Built once, on the first call, with the messengers' keys ahead of the commands'; later calls
    // return the same vector.
    static const std::vector<CKavrel::CreationString> keys = [] {
        std::vector<CKavrel::CreationString> all;
        for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::commandCreationStrings()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return keys;
}

} // namespace boardtest
