/*
 * Plays the far side of a link and keeps what was asked of it. In a Chip, FakeConnector finds the
 * factory when the filter words match, and the factory's Create hands out the one ScriptedI2C
 * object, whose transfers, settings and joins go through record into a text log. A test steers the
 * outcome with failNext and the transaction status, then compares what take returns. Bytes travel
 * as arrays of VARIANTs, built by byteArray and read back by bytesOf.
 */
#include "ChainFakes.h"

#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

namespace chaintest {

std::wstring property(IUnknown* object, const wchar_t* name)
{
    BSTR value = nullptr;
    if (FAILED(IKV_PropertiesPtr(object)->GetProperty(_bstr_t(name), &value)))
        return L"<none>";
    const _bstr_t text(value, false);
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

void setProperty(IUnknown* object, const wchar_t* name, const wchar_t* value)
{
    // A refusal marks the test as failed but leaves only this function; the calling test goes on.
    ASSERT_EQ(IKV_PropertiesPtr(object)->SetProperty(_bstr_t(name), _bstr_t(value)), S_OK);
}
namespace {

class FakeTransaction : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>, public IKV_Transaction {
public:
    BEGIN_COM_MAP(FakeTransaction)
        COM_INTERFACE_ENTRY(IKV_Transaction)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_Transaction)
    END_COM_MAP()

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // Closing, closing with an error and cancelling just store 2, 4 and 3. The status before isn't
    // looked at, so the last call wins.
    STDMETHODIMP Close() override { status = 2; return S_OK; }
    STDMETHODIMP CloseWithError() override { status = 4; return S_OK; }
    STDMETHODIMP Cancel() override { status = 3; return S_OK; }
    STDMETHODIMP WaitForCompletion() override { return S_OK; }
    STDMETHODIMP GetName(long, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateNestedTransaction(double, IKV_Transaction**) override { return E_NOTIMPL; }
    // Compares the IUnknown pointers, which COM keeps the same for one object whichever interface
    // is passed in. A null `other` leaves `theirs` null and gives VARIANT_FALSE.
    STDMETHODIMP IsSameTransaction(IUnknown* other, VARIANT_BOOL* same) override
    {
        ATL::CComPtr<IUnknown> mine;
        ATL::CComPtr<IUnknown> theirs;
        QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
        if (other)
            other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
        *same = mine == theirs ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_Progress(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Progress(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR* name) override { *name = SysAllocString(L"test"); return S_OK; }
    STDMETHODIMP put_Name(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Status(long* value) override { *value = status; return S_OK; }
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL* close) override { *close = VARIANT_TRUE; return S_OK; }
    STDMETHODIMP DisableCloseOnError() override { return E_NOTIMPL; }

    volatile long status = 1;
};

// Bytes 1 and 0xAB give "01 AB"; a null or empty array gives an empty text. Four characters hold
// the two digits and the terminator.
std::wstring hexBytes(SAFEARRAY* array)
{
    std::wstring text;
    for (unsigned char byte : bytesOf(array)) {
        wchar_t part[4];
        swprintf(part, 4, L"%02X", byte);
        text += (text.empty() ? L"" : L" ") + std::wstring(part);
    }
    return text;
}

// Starts again at 0xA0 for each read: a count of 3 gives A0 A1 A2. The value wraps to 00 at the
// 97th byte, and a count of 0 or less gives an empty array.
SAFEARRAY* counted(long count)
{
    std::vector<unsigned char> bytes;
    for (long i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(0xA0 + i));
    return byteArray(bytes);
}

} // namespace

// The elements are VARIANTs tagged VT_UI1, not packed bytes. The caller owns the result and has to
// destroy it, for which the header's Array serves.
SAFEARRAY* byteArray(const std::vector<unsigned char>& bytes)
{
    kcl::detail::NewVariantArray array(static_cast<long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        V_VT(&array.elements()[i]) = VT_UI1;
        V_UI1(&array.elements()[i]) = bytes[i];
    }
    return array.release();
}

std::vector<unsigned char> bytesOf(SAFEARRAY* array)
{
    std::vector<unsigned char> bytes;
    if (!array)
        return bytes;
    kcl::detail::VariantArrayReader reader(array);
    for (long i = 0; i < reader.count(); ++i)
        bytes.push_back(kcl::detail::toByte(reader.at(i)));
    return bytes;
}

// GetErrorInfo takes the error object off the thread, so a second call in a row finds none. It
// answers S_FALSE when there is nothing, hence the comparison with S_OK.
std::wstring lastErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"<no error info>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    info->Release();
    const _bstr_t held(text, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

IKV_DatabaseObjectPtr databaseEntry(const wchar_t* uid, const wchar_t* coClass,
                                    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties)
{
    CLSID classId;
    EXPECT_EQ(CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId), S_OK);
    IKV_MutableDatabaseObjectPtr entry;
    EXPECT_EQ(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_MutableDatabaseObject,
                               reinterpret_cast<void**>(&entry)),
              S_OK);
    // EXPECT_EQ records a failure without stopping, so a failed creation gets this far and has to
    // be caught before the pointer is used.
    if (!entry)
        return nullptr;
    entry->SetUid(_bstr_t(uid));
    if (coClass)
        entry->SetProperty(_bstr_t(L"CoClass"), _bstr_t(coClass));
    for (const auto& [name, value] : properties)
        entry->SetProperty(_bstr_t(name), _bstr_t(value));
    return IKV_DatabaseObjectPtr(entry);
}

ATL::CComPtr<IKV_Transaction> transaction(long status)
{
    ATL::CComObject<FakeTransaction>* object = nullptr;
    // CreateInstance leaves the reference count at 0. The returned pointer takes the first
    // reference, and the object goes when the last one is dropped.
    ATL::CComObject<FakeTransaction>::CreateInstance(&object);
    object->status = status;
    return ATL::CComPtr<IKV_Transaction>(object);
}

void setStatus(IKV_Transaction* transaction, long status)
{
    // An unchecked downcast: pass only objects made by transaction().
    static_cast<ATL::CComObject<FakeTransaction>*>(transaction)->status = status;
}

// Writes the line before deciding the result, so a failed call shows in the log too. failNext
// clears itself, which makes exactly one recorded call fail.
HRESULT ScriptedI2C::record(const std::wstring& line)
{
    m_log += line + L"\n";
    if (!failNext)
        return S_OK;
    failNext = false;
    return E_FAIL;
}

STDMETHODIMP ScriptedI2C::Read(IKV_Transaction*, long count, SAFEARRAY** data)
{
    const HRESULT hr = record(L"Read " + std::to_wstring(count));
    // On a scripted failure the caller's `data` is left unwritten.
    if (SUCCEEDED(hr))
        *data = counted(count);
    return hr;
}

STDMETHODIMP ScriptedI2C::Write(IKV_Transaction*, SAFEARRAY* data)
{
    return record(L"Write " + hexBytes(data));
}

STDMETHODIMP ScriptedI2C::WriteThenRead(IKV_Transaction*, SAFEARRAY* writeData, long readCount, SAFEARRAY** data)
{
    const HRESULT hr = record(L"WriteThenRead " + hexBytes(writeData) + L" -> " + std::to_wstring(readCount));
    if (SUCCEEDED(hr))
        *data = counted(readCount);
    return hr;
}

STDMETHODIMP ScriptedI2C::SetAddress(IKV_Transaction*, long value)
{
    const HRESULT hr = record(L"SetAddress " + std::to_wstring(value));
    // A failed call keeps the old value: after a refused SetAddress 80 from the start value,
    // Address still gives 0x37.
    if (SUCCEEDED(hr))
        address = value;
    return hr;
}

STDMETHODIMP ScriptedI2C::SetFrequency(IKV_Transaction*, long value)
{
    const HRESULT hr = record(L"SetFrequency " + std::to_wstring(value));
    if (SUCCEEDED(hr))
        frequency = value;
    return hr;
}

// Like Frequency, it leaves no line in the log and doesn't use up failNext, so asking for the
// value can't disturb an expected log.
STDMETHODIMP ScriptedI2C::Address(long* value)
{
    *value = address;
    return S_OK;
}

STDMETHODIMP ScriptedI2C::Frequency(long* value)
{
    *value = frequency;
    return S_OK;
}

STDMETHODIMP ScriptedI2C::JoinTransaction(IKV_Transaction*)
{
    return record(L"Join");
}

std::wstring ScriptedI2C::take()
{
    std::wstring taken;
    // The swap empties the log, so the next take returns only later calls.
    taken.swap(m_log);
    return taken;
}

// Joins the filter elements, each followed by a space, and wants the exact text of the field, so
// order and case count. No match is still S_OK, with a null feature.
STDMETHODIMP FakeConnector::FindConnectedFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature)
{
    *feature = nullptr;
    kcl::detail::VariantArrayReader reader(filter);
    std::wstring words;
    for (long i = 0; i < reader.count(); ++i)
        words += std::wstring(static_cast<const wchar_t*>(kcl::detail::toText(reader.at(i)))) + L" ";
    if (words == this->filter && factory)
        factory.AddRef(), *feature = factory.GetInterfacePtr();
    return S_OK;
}

STDMETHODIMP FakeI2CFactory::Create(IKV_QueryProperty* source, IKV_I2C** i2c)
{
    // Counted first, so a request that gets no object counts as well.
    ++creations;
    BSTR value = nullptr;
    // Without the property, askedAddress keeps the text of an earlier request.
    if (source && SUCCEEDED(source->GetProperty(_bstr_t(L"I2CAddress"), &value)) && value)
        askedAddress = value;
    SysFreeString(value);
    *i2c = made;
    if (made)
        made.AddRef();
    return S_OK;
}

// Wires the parts together, but doesn't itself call the link's LoadFromProperties or Connect. The
// raw pointers stay valid because the component, factoryHolder and i2cHolder hold references to
// the objects behind them.
Chip::Chip(const wchar_t* creationKey)
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
    ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
    component = static_cast<IKV_ElectronicComponent*>(chip);
    IKV_ElectronicComponentFeaturePtr connectorHolder;
    connector = makeFeature<FakeConnector>(L"conn", connectorHolder);
    factory = makeFeature<FakeI2CFactory>(L"factory", factoryHolder);
    ATL::CComObject<ScriptedI2C>::CreateInstance(&i2c);
    i2cHolder = static_cast<IKV_I2C*>(i2c);
    factory->made = i2cHolder;
    factory->Connect();
    connector->factory = factoryHolder;
    link = IKV_ElectronicComponentFeaturePtr(CKavrel::createByCreationString(_bstr_t(creationKey)));
    EXPECT_TRUE(link != nullptr);
    link->put_Uid(_bstr_t(L"link"));
    // Has to be the uid given to the connector above, as the link names its connector by it.
    IKV_PropertiesPtr(link)->SetProperty(_bstr_t(L"PhysicalConnector"), _bstr_t(L"conn"));
    EXPECT_EQ(chip->AddFeature(connectorHolder), S_OK);
    EXPECT_EQ(chip->AddFeature(link), S_OK);
    connector->Connect();
}

// The link disconnects while the factory and the I2C object are still held, since the members are
// released only after this body. The check covers a link that was never made.
Chip::~Chip()
{
    if (link)
        link->Disconnect();
    if (const IKV_DisposablePtr disposable = component)
        disposable->Dispose();
}

} // namespace chaintest
