// Test-only local server: serves the core server's property, feature and component objects,
// made through a factory class, to a script in another process.
#include "ComOperation.h"
#include "ServerObjectFakes.h"
#include "ServerObjectsTest.h"
#include "features/ElectronicComponentImp.h"
#include "properties/FeatureChain.h"
#include "properties/PropertyArrays.h"
#include "properties/PropertyContainer2Imp.h"

#include <atlcom.h>

namespace {

// {7d3a51e2-6c1f-4b8e-9a44-2f0c6b1d9e70}
constexpr GUID kAppId = {0x7d3a51e2, 0x6c1f, 0x4b8e, {0x9a, 0x44, 0x2f, 0x0c, 0x6b, 0x1d, 0x9e, 0x70}};

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

Pairs pairsOf(SAFEARRAY* array)
{
    Pairs pairs;
    CKavrel::forEachPair(array, [&](const _bstr_t& name, const _bstr_t& value) {
        // A _bstr_t without a string converts to a null pointer, from which no std::wstring can be
        // built, so a value of length 0 is stored as an empty string.
        pairs.emplace_back(static_cast<const wchar_t*>(name), value.length() ? static_cast<const wchar_t*>(value) : L"");
    });
    return pairs;
}

// Throws for null or for an object that lacks Interface, so callers can use the result unchecked.
// The pointer owns the reference that QueryInterface added.
template <class Interface>
_com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> as(IDispatch* object)
{
    _com_ptr_t<_com_IIID<Interface, &__uuidof(Interface)>> result;
    if (!object || FAILED(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&result))))
        throw kcl::Exception::invalidParameter();
    return result;
}

// The object's IDispatch with a reference for the caller.
IDispatch* detachedDispatch(IUnknown* object)
{
    IDispatch* dispatch = nullptr;
    // QueryInterface adds the reference that is handed out, so the object outlives a smart pointer
    // that the caller passed in.
    object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

// The one creatable class of this server. Its methods do their work inside run and write the out
// pointer as the last step, so a failure that throws leaves that pointer unwritten.
class ATL_NO_VTABLE ServerObjectsFactory
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<ServerObjectsFactory, &CLSID_ServerObjectsFactory>,
      public ATL::IDispatchImpl<IServerObjectsFactory, &IID_IServerObjectsFactory, &LIBID_ServerObjectsTestLib>,
      public ATL::ISupportErrorInfoImpl<&IID_IServerObjectsFactory> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"ServerObjectsFactory Class",
                                                         .progId = L"KavrelTest.ServerObjects.1",
                                                         .versionIndependentProgId = L"KavrelTest.ServerObjects",
                                                         .appIdValue = true};
    BEGIN_COM_MAP(ServerObjectsFactory)
        COM_INTERFACE_ENTRY(IServerObjectsFactory)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP CreateComponent(IDispatch** component) override
    {
        return run([&] { *component = detachedDispatch(CKavrel::ElectronicComponentImp::create()); });
    }
    STDMETHODIMP AddFeature(IDispatch* component, BSTR uid, SAFEARRAY* pairs, IDispatch** feature) override
    {
        return run([&] { *feature = added(component, servertest::FakeFeature::create(uid, pairsOf(pairs))); });
    }
    STDMETHODIMP AddConnector(IDispatch* component, BSTR uid, SAFEARRAY* pairs, IDispatch** connector) override
    {
        return run([&] { *connector = added(component, servertest::FakeConnector::create(uid, pairsOf(pairs))); });
    }
    STDMETHODIMP CreateProject(IDispatch** project) override
    {
        return run([&] { *project = detachedDispatch(servertest::FakeProject::create()); });
    }
    STDMETHODIMP FeatureChainProperties(IDispatch* feature, IDispatch** container) override
    {
        return run([&] {
            *container = detachedDispatch(
                CKavrel::createFeatureChainProperties(as<IKV_ElectronicComponentFeature>(feature), nullptr));
        });
    }
    STDMETHODIMP TextPropertyList(BSTR text, IDispatch** container) override
    {
        // A null BSTR is COM's usual form of the empty string, so it is replaced by L"" before the
        // Properties are built from it.
        return run([&] {
            *container = detachedDispatch(
                CKavrel::PropertyContainer2Imp::create(CKavrel::Properties(text ? text : L"")));
        });
    }

private:
    // Wraps a method body so that exceptions thrown by the helpers end in comOperation and not at
    // the COM boundary. As run is noexcept, a throw that got past comOperation would terminate the
    // server.
    template <class Operation>
    static HRESULT run(Operation&& operation) noexcept
    {
        return CKavrel::comOperation(IID_IServerObjectsFactory, std::forward<Operation>(operation));
    }
    // Adds the feature and returns its IDispatch. A refusal is thrown with the component's own
    // error object, so the component's description travels with the code.
    static IDispatch* added(IDispatch* component, const IKV_ElectronicComponentFeaturePtr& feature)
    {
        const HRESULT hr = servertest::addFeature(as<IKV_ElectronicComponent>(component), feature);
        if (FAILED(hr)) {
            IErrorInfo* info = nullptr; // the component's, still on this thread
            // GetErrorInfo takes the thread's error object away and hands over its reference, so
            // nothing that could replace it may run between the add and this call.
            // _com_raise_error passes that reference on to the exception. With no error object
            // set, info stays null and the code alone is thrown.
            GetErrorInfo(0, &info);
            _com_raise_error(hr, info);
        }
        return detachedDispatch(feature);
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_ServerObjectsFactory, ServerObjectsFactory)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"ServerObjectsTest", L"server_objects_test_server.exe"};

class ServerObjectsTestModule : public ATL::CAtlExeModuleT<ServerObjectsTestModule> {
public:
    ServerObjectsTestModule() : CAtlExeModuleT({ObjectMap, &LIBID_ServerObjectsTestLib, &kAppIdRegistration}) {}
};

// The module has to be a global that exists before wWinMain runs, because its constructor makes it
// known to ATL.
ServerObjectsTestModule _AtlModule;

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int show)
{
    return _AtlModule.WinMain(show);
}
