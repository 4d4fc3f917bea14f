/*
 * Plays the far side of a DDC link, so that a test can script the replies and read back what the
 * link did. Sends, receives and joins go into one log, which take() hands out and empties, so a
 * test compares just the calls since the last take(). DDCChip wires the messenger in twice, as the
 * link's dependency and as the object its DDC factory creates, so one fixture serves both kinds of
 * link. The link stays unconnected until the test connects it.
 */
#include "DDCFakes.h"

#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"

#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

namespace chaintest {

HRESULT ScriptedMessenger::record(const std::wstring& line)
{
    m_log += line + L"\n";
    // One shot, taken after the line is logged: a refused call still shows in the log and the next
    // one succeeds.
    if (failNext) {
        failNext = false;
        return E_FAIL;
    }
    return S_OK;
}

std::wstring ScriptedMessenger::take()
{
    std::wstring taken;
    taken.swap(m_log);
    return taken;
}

STDMETHODIMP ScriptedMessenger::SendMessage(IKV_Transaction*, long, SAFEARRAY* message)
{
    std::wstring line = L"Send";
    sentTypes.clear();
    lastSent.clear();
    kcl::detail::VariantArrayReader reader(message);
    for (long i = 0; i < reader.count(); ++i) {
        // The element types are kept beside the bytes because a header sent as VT_I4 and a payload
        // sent as VT_UI1 look alike in the log.
        sentTypes.push_back(V_VT(&reader.at(i)));
        lastSent.push_back(kcl::detail::toByte(reader.at(i)));
        wchar_t part[8];
        swprintf(part, 8, L" %02X", kcl::detail::toByte(reader.at(i)));
        line += part;
    }
    return record(line);
}

STDMETHODIMP ScriptedMessenger::ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message)
{
    receiveTimeouts.push_back(timeout);
    const HRESULT hr = record(L"Receive");
    if (FAILED(hr))
        return hr;
    std::vector<unsigned char> reply;
    if (!replies.empty()) {
        reply = replies.front();
        replies.pop_front();
    } else if (peer) {
        reply = peer(lastSent);
    }
    *message = byteArray(reply);
    return S_OK;
}

std::vector<unsigned char> willingSmtChip(const std::vector<unsigned char>& sent, const std::vector<unsigned char>& data)
{
    // A set low bit in the second byte marks a control message, whose third byte is 0 for an open.
    if (sent.size() >= 3 && (sent[1] & 1))
        return sent[2] == 0 ? std::vector<unsigned char>{0xFE, 0x01, 0x01, 5} : std::vector<unsigned char>{0xFE, 0x01, 0x03, 5};
    std::vector<unsigned char> reply{0xFE, 0x00, 5};
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

DDCChip::DDCChip(const wchar_t* creationKey)
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
    ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
    // ATL's CreateInstance returns the object with a reference count of zero; this assignment
    // takes the first reference.
    component = static_cast<IKV_ElectronicComponent*>(chip);
    inner = makeFeature<ScriptedMessenger>(L"inner", innerHolder);
    connector = makeFeature<FakeConnector>(L"conn", connectorHolder);
    auto* factory = makeFeature<FakeDDCFactory>(L"factory", factoryHolder);
    factory->made = IKV_DDCPtr(innerHolder);
    connector->factory = factoryHolder;
    connector->filter = L"FeatureType DDCOut protocol_UID {D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA} ";
    link = IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(creationKey)));
    EXPECT_TRUE(link != nullptr);
    link->put_Uid(_bstr_t(L"link"));
    IKV_PropertiesPtr(link)->SetProperty(_bstr_t(L"Dependency"), _bstr_t(L"inner"));
    IKV_PropertiesPtr(link)->SetProperty(_bstr_t(L"PhysicalConnector"), _bstr_t(L"conn"));
    EXPECT_EQ(chip->AddFeature(innerHolder), S_OK);
    EXPECT_EQ(chip->AddFeature(connectorHolder), S_OK);
    EXPECT_EQ(chip->AddFeature(link), S_OK);
    inner->Connect();
    connector->Connect();
}

DDCChip::~DDCChip()
{
    // Disconnects the link while the features it uses are still there.
    if (link)
        link->Disconnect();
    if (const IKV_DisposablePtr disposable = component)
        disposable->Dispose();
}

} // namespace chaintest
