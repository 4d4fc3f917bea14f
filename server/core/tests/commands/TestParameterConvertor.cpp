// Test-only in-process server registered as "CKavrelHelper7.ParameterConvertor" by the command
// tests' fixture: hands the values back unchanged, and refuses them when the first is the text
// "refuse", with error info as the helper library's convertor gives it.
#include "CKavrel7.h"
#include "CommandsTest.h"

#include <atlcom.h>

#include <cwchar>

namespace {

// {2589B63D-0A2B-4185-B01C-D4D0137F0D70}
constexpr GUID kAppId = {0x2589b63d, 0x0a2b, 0x4185, {0xb0, 0x1c, 0xd4, 0xd0, 0x13, 0x7f, 0x0d, 0x70}};

// Building the error object is best effort: if creating or querying it fails, the caller still
// gets the failure code, only without a description.
HRESULT refuse()
{
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetGUID(IID_IKV_ParameterConvertor);
        create->SetSource(const_cast<LPOLESTR>(L"TestParameterConvertor"));
        create->SetDescription(const_cast<LPOLESTR>(L"The value is refused."));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            // SetErrorInfo takes its own reference for the calling thread, so both local
            // references are released here and the object lives on until a client fetches it.
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return static_cast<HRESULT>(0x80045F98);
}

bool refused(SAFEARRAY* values)
{
    // A null, empty or multi-dimensional array is not a refusal; the dimension count is checked
    // first because only the first bound is read.
    if (!values || values->cDims != 1 || values->rgsabound[0].cElements == 0)
        return false;
    // The data is read as VARIANTs without checking the element type, so the array must hold
    // VARIANTs. Index 0 is the first element whatever the lower bound.
    const VARIANT& first = static_cast<const VARIANT*>(values->pvData)[0];
    // A null BSTR is a valid empty string, but wcscmp would dereference it. The match is exact:
    // "Refuse" or a by-reference string is converted as usual.
    return V_VT(&first) == VT_BSTR && V_BSTR(&first) && std::wcscmp(V_BSTR(&first), L"refuse") == 0;
}

// ISupportErrorInfo tells clients that the error info left by refuse() belongs to this interface.
class ATL_NO_VTABLE TestParameterConvertor
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public ATL::CComCoClass<TestParameterConvertor, &CLSID_TestParameterConvertor>,
      public ATL::IDispatchImpl<IKV_ParameterConvertor, &IID_IKV_ParameterConvertor, &LIBID_CKavrel7>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_ParameterConvertor> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"ParameterConvertor Class",
                                                         .progId = L"CKavrelHelper7.ParameterConvertor.1",
                                                         .versionIndependentProgId = L"CKavrelHelper7.ParameterConvertor",
                                                         .threadingModel = L"Both"};
    BEGIN_COM_MAP(TestParameterConvertor)
        COM_INTERFACE_ENTRY(IKV_ParameterConvertor)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP ConvertParameters(IKV_Command* command, SAFEARRAY* values, SAFEARRAY** converted) override
    {
        if (!command || !values || !converted)
            return E_INVALIDARG;
        if (refused(values))
            return refuse();
        // The copy is deep, strings included, so the caller owns and destroys the result
        // independently of the input.
        return SafeArrayCopy(values, converted);
    }
};

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_TestParameterConvertor, TestParameterConvertor)
END_OBJECT_MAP()

constexpr ATL::AppIdRegistration kAppIdRegistration{&kAppId, L"TestParameterConvertor", L"test_parameter_convertor.dll"};

class TestParameterConvertorModule : public ATL::CAtlDllModuleT<TestParameterConvertorModule> {
public:
    TestParameterConvertorModule() : CAtlDllModuleT({ObjectMap, nullptr, &kAppIdRegistration}) {}
};

// The exports below all forward to this one object, which the runtime constructs before DllMain
// sees the process attach.
TestParameterConvertorModule _AtlModule;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return _AtlModule.DllMain(reason, reserved);
}

STDAPI DllCanUnloadNow()
{
    return _AtlModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return _AtlModule.DllGetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer()
{
    // FALSE leaves the type library out of the registration, and unregistering passes the same
    // value to match.
    return _AtlModule.DllRegisterServer(FALSE);
}

STDAPI DllUnregisterServer()
{
    return _AtlModule.DllUnregisterServer(FALSE);
}
