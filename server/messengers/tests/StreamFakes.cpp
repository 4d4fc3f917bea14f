/*
 * Wires a chip component and a PC component together in process, so that a stream-in link can be
 * connected and its transfers read back as text. The link's connector lists "pc-conn" as its
 * partner, the factory sits on that connector, and its Create hands out the scripted stream. The
 * stream logs each call and can be told to fail the next one. Board builds all of this but leaves
 * the link unconnected, so a test can change a part before it calls Connect.
 */
#include "StreamFakes.h"

#include "StreamInConnect.h"
#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"

#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

namespace streamtest {
namespace {

// Turns an array of variants into text such as "00 0A FF"; an empty array gives an empty string.
// Each part needs two digits and the terminator, which fit the four characters.
std::wstring hexBytes(SAFEARRAY* array)
{
    std::wstring text;
    kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i) {
        wchar_t part[4];
        swprintf(part, 4, L"%02X", kcl::detail::toByte(reader.at(i)));
        text += (text.empty() ? L"" : L" ") + std::wstring(part);
    }
    return text;
}

// The only reference goes into `held`; the returned pointer is good for as long as that entry
// stays.
template <class T>
ATL::CComObject<T>* feature(const wchar_t* uid, std::vector<IKV_ElectronicComponentFeaturePtr>& held)
{
    ATL::CComObject<T>* object = nullptr;
    ATL::CComObject<T>::CreateInstance(&object);
    held.emplace_back(static_cast<IKV_ElectronicComponentFeature*>(object));
    held.back()->put_Uid(_bstr_t(uid));
    return object;
}

ATL::CComObject<CKavrel::ElectronicComponentImp>* newComponent(IKV_ElectronicComponentPtr& holder)
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>* component = nullptr;
    ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&component);
    holder = static_cast<IKV_ElectronicComponent*>(component);
    return component;
}

void setProperty(IUnknown* object, const wchar_t* name, const wchar_t* value)
{
    EXPECT_EQ(IKV_PropertiesPtr(object)->SetProperty(_bstr_t(name), _bstr_t(value)), S_OK);
}

} // namespace

// Logs before it looks at failNext, so a failing call is in the log too. The code is used once and
// then reset, and the call after it succeeds.
HRESULT ScriptedStream::record(const std::wstring& line)
{
    m_log += line + L"\n";
    const HRESULT hr = failNext;
    failNext = S_OK;
    return hr;
}

// Makes `count` bytes that rise from 0xB0, so a count of 3 gives B0 B1 B2. On a scripted failure
// `data` is left untouched.
STDMETHODIMP ScriptedStream::Read(IKV_Transaction*, long, long count, SAFEARRAY** data)
{
    const HRESULT hr = record(L"Read " + std::to_wstring(count));
    if (FAILED(hr))
        return hr;
    kcl::detail::NewVariantArray array(count);
    for (long i = 0; i < count; ++i) {
        V_VT(&array.elements()[i]) = VT_UI1;
        V_UI1(&array.elements()[i]) = static_cast<unsigned char>(0xB0 + i);
    }
    *data = array.release();
    return S_OK;
}

STDMETHODIMP ScriptedStream::Write(IKV_Transaction*, long, SAFEARRAY* data)
{
    return record(L"Write " + hexBytes(data));
}

STDMETHODIMP ScriptedStream::JoinTransaction(IKV_Transaction*)
{
    return record(L"Join");
}

// Empties the log as it returns it, so the next take holds only later calls.
std::wstring ScriptedStream::take()
{
    std::wstring taken;
    taken.swap(m_log);
    return taken;
}

STDMETHODIMP BusConnector::GetConnectedConnectors(VARIANT_BOOL, SAFEARRAY** connectors)
{
    kcl::detail::NewVariantArray array(static_cast<long>(partners.size()));
    for (size_t i = 0; i < partners.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_DISPATCH;
        // QueryInterface writes an already counted pointer straight into the variant, so the array
        // owns that reference.
        partners[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&V_DISPATCH(&array.elements()[i])));
    }
    *connectors = array.release();
    return S_OK;
}

STDMETHODIMP FakeStreamFactory::Create(IKV_QueryProperty* source, IKV_Stream** stream)
{
    ++creations;
    for (const wchar_t* name : {L"address", L"port"}) {
        BSTR value = nullptr;
        // Text is appended for each call, in the order address, port, with a space after each
        // pair. A null value is kept as empty text, and SysFreeString accepts null.
        if (source && SUCCEEDED(source->GetProperty(_bstr_t(name), &value)))
            asked += std::wstring(name) + L"=" + (value ? value : L"") + L" ";
        SysFreeString(value);
    }
    if (delegate)
        return delegate->Create(source, stream);
    *stream = made;
    // The plain assignment adds no reference, and the caller needs one of its own. Without `made`
    // the call still succeeds, with a null stream.
    if (made)
        made.AddRef();
    return S_OK;
}

Board::Board(const wchar_t* creationKey)
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>* chipObject = newComponent(chip);
    ATL::CComObject<CKavrel::ElectronicComponentImp>* pcObject = newComponent(pc);
    // The order fixes the places in `held`: 0 is the chip's connector, 1 the PC's, 2 the factory.
    // Code here and in the tests relies on these indexes.
    connector = feature<BusConnector>(L"conn", held);
    pcConnector = feature<BusConnector>(L"pc-conn", held);
    factory = feature<FakeStreamFactory>(L"factory", held);
    setProperty(held[2], L"PhysicalConnector", L"pc-conn");
    setProperty(held[2], L"FeatureType", L"StreamOut");
    setProperty(held[2], L"protocol_UID", CKavrel::chain::kTcpProtocol);
    ATL::CComObject<ScriptedStream>::CreateInstance(&stream);
    streamHolder = static_cast<IKV_Stream*>(stream);
    factory->made = streamHolder;
    factory->Connect();
    EXPECT_EQ(pcObject->AddFeature(held[1]), S_OK);
    EXPECT_EQ(pcObject->AddFeature(held[2]), S_OK);
    connector->partners.push_back(held[1]);

    link = IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(creationKey)));
    EXPECT_TRUE(link != nullptr);
    link->put_Uid(_bstr_t(L"link"));
    setProperty(link, L"PhysicalConnector", L"conn");
    EXPECT_EQ(chipObject->AddFeature(held[0]), S_OK);
    EXPECT_EQ(chipObject->AddFeature(link), S_OK);
    connector->Connect();
    pcConnector->Connect();
}

Board::~Board()
{
    // The link goes first, while both components and the stream are still there.
    if (link)
        link->Disconnect();
    for (const IKV_ElectronicComponentPtr& component : {chip, pc})
        if (IKV_DisposablePtr disposable = component)
            disposable->Dispose();
}

} // namespace streamtest
