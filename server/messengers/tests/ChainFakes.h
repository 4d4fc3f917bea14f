// The other end of a link under test, in process: a chip component whose connector feature
// finds a factory feature that makes a scripted I2C connection object; transactions whose
// status the test sets; byte arrays.
#pragma once

#include "CKavrel7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "features/FeatureImp.h"
#include "resources/ResourceTemplates.h"

#include <atlcom.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chaintest {

// Arrays of VT_UI1 bytes and back.
SAFEARRAY* byteArray(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> bytesOf(SAFEARRAY* array);
struct ArrayDeleter {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// The thread's error text after a failed call.
std::wstring lastErrorText();

// A property's text ("<none>" when the object has no such property); setting one must succeed.
std::wstring property(IUnknown* object, const wchar_t* name);
void setProperty(IUnknown* object, const wchar_t* name, const wchar_t* value);

// A chip-database entry made with "CKavrelDatabase7.MutableDatabaseObject": the uid, the
// "CoClass" (none when null) and the properties.
IKV_DatabaseObjectPtr databaseEntry(const wchar_t* uid, const wchar_t* coClass = nullptr,
                                    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {});

// A transaction of `status` (1 open); transactions are the same only as one object.
ATL::CComPtr<IKV_Transaction> transaction(long status = 1);
void setStatus(IKV_Transaction* transaction, long status);

// The plug-in I2C object's stand-in: it records every call as a line ("SetAddress 80",
// "Read 3", "Write 01 02", "WriteThenRead 01 -> 2", "Join") and reads 0xA0, 0xA1, ...
class ATL_NO_VTABLE ScriptedI2C : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                  public CKavrel::CMultiDispatch<ScriptedI2C, IKV_I2C, IKV_Resource> {
public:
    BEGIN_COM_MAP(ScriptedI2C)
        COM_INTERFACE_ENTRY(IKV_I2C)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_I2C)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ScriptedI2C)
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Read(IKV_Transaction*, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction*, SAFEARRAY* writeData, long readCount, SAFEARRAY** data) override;
    STDMETHODIMP SetAddress(IKV_Transaction*, long address) override;
    STDMETHODIMP SetFrequency(IKV_Transaction*, long frequency) override;
    STDMETHODIMP Address(long* address) override;
    STDMETHODIMP Frequency(long* frequency) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    // The calls since the last take, one per line.
    std::wstring take();
    // The next call fails with E_FAIL.
    bool failNext = false;
    long address = 0x37;
    long frequency = 100000;

private:
    HRESULT record(const std::wstring& line);
    std::wstring m_log;
};

// The chip component's connector: connected as the test says, it finds the factory for the
// filter ["FeatureType", "I2COut", "protocol_UID", i2c] only.
class ATL_NO_VTABLE FakeConnector : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                    public CKavrel::CMultiDispatch<FakeConnector, CKavrel::FeatureImp, IKV_Connector>,
                                    public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FakeConnector)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Connector)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FakeConnector)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Connector, IID_IKV_Connector, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP get_BusId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BusId(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectedConnectors(VARIANT_BOOL, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectedFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature) override;
    STDMETHODIMP FindConnectedFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }

    IKV_ElectronicComponentFeaturePtr factory;
    // The filter words (each followed by a space) that find the factory.
    std::wstring filter = L"FeatureType I2COut protocol_UID {CD6E7074-BD96-4f54-910F-503DB2CE336D} ";
};

// The PC's I2C factory: makes the connection object it was given (none when empty) and keeps
// the "I2CAddress" of the properties it was asked with.
class ATL_NO_VTABLE FakeI2CFactory : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                     public CKavrel::CMultiDispatch<FakeI2CFactory, CKavrel::FeatureImp, IKV_I2CFactory>,
                                     public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FakeI2CFactory)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_I2CFactory)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FakeI2CFactory)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_I2CFactory, IID_IKV_I2CFactory, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Create(IKV_QueryProperty* source, IKV_I2C** i2c) override;

    IKV_I2CPtr made;
    std::wstring askedAddress;
    int creations = 0;
};

// A new feature of class T with the uid, held by `holder`.
template <class T>
ATL::CComObject<T>* makeFeature(const wchar_t* uid, IKV_ElectronicComponentFeaturePtr& holder)
{
    ATL::CComObject<T>* object = nullptr;
    ATL::CComObject<T>::CreateInstance(&object);
    holder = static_cast<IKV_ElectronicComponentFeature*>(object);
    holder->put_Uid(_bstr_t(uid));
    return object;
}

// A chip component with the connector "conn" and the link under test, whose
// "PhysicalConnector" is "conn"; the connector finds the factory, which makes `i2c`.
struct Chip {
    explicit Chip(const wchar_t* creationKey);
    ~Chip();

    IKV_ElectronicComponentPtr component;
    ATL::CComObject<FakeConnector>* connector = nullptr;
    ATL::CComObject<FakeI2CFactory>* factory = nullptr;
    ATL::CComObject<ScriptedI2C>* i2c = nullptr;
    IKV_ElectronicComponentFeaturePtr link;
    IKV_ElectronicComponentFeaturePtr factoryHolder;
    IKV_I2CPtr i2cHolder;
};

} // namespace chaintest
