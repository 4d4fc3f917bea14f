/*
 * Implements a test feature whose Connect obeys its own properties and which counts the calls it
 * receives. A test registers the creation string, lets the project create the object, sets its
 * properties and then reads the counters through TestFeature::of. The two dispatch fallbacks work
 * as a pair: the name lookup gives out an ID, and the invoke accepts that ID alone. Failures of
 * Connect are thrown and turned into COM errors by comOperation.
 */
#include "ConnectFakes.h"

#include "ComOperation.h"
#include "factory/CreationStrings.h"

#include <cwchar>

namespace connecttest {
namespace {

constexpr DISPID kExecuteId = 0x7FFF0001;

// A missing property and one without a string both read as empty, so an unset steering property
// has no effect.
std::wstring propertyText(CKavrel::PropertyImp& object, const wchar_t* name)
{
    return object.withProperties([&](kcl::PropertyHelper& bag) {
        if (!bag.hasProperty(name))
            return std::wstring();
        const _bstr_t value = bag.getProperty(name);
        return std::wstring(static_cast<const wchar_t*>(value) ? static_cast<const wchar_t*>(value) : L"");
    });
}

const CKavrel::CreationString kTestKeys[] = {
    {L"TestFeature", &CKavrel::createComObject<TestFeature>},
};

} // namespace

TestFeature& TestFeature::of(IUnknown* feature)
{
    // Valid just for objects created as TestFeature in this process. The local pointer gives up
    // its reference on return, so the caller must keep the feature alive.
    IKV_ElectronicComponentFeaturePtr own(feature);
    return *static_cast<TestFeature*>(own.GetInterfacePtr());
}

STDMETHODIMP TestFeature::Connect()
{
    return CKavrel::comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        // Counted first, so refused attempts are counted too.
        ++connectCalls;
        const std::wstring refusal = propertyText(*this, L"Refuse");
        if (refusal == L"abort")
            throw kcl::Exception(L"Failed to connect: ", static_cast<HRESULT>(0x80045F75));
        if (refusal == L"always")
            throw kcl::Exception(L"No device", E_FAIL);
        const std::wstring needed = propertyText(*this, L"Needs");
        if (!needed.empty()) {
            IKV_ElectronicComponentFeaturePtr inner;
            _com_util::CheckError(component()->GetFeature(_bstr_t(needed.c_str()), &inner));
            VARIANT_BOOL innerConnected = VARIANT_FALSE;
            _com_util::CheckError(inner->IsConnected(&innerConnected));
            if (innerConnected != VARIANT_TRUE)
                throw kcl::Exception(L"Inner feature is not connected", static_cast<HRESULT>(0x800455F5));
        }
        setConnected(true);
    });
}

STDMETHODIMP TestFeature::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP TestFeature::LoadFromProperties()
{
    ++loads;
    return S_OK;
}

STDMETHODIMP TestFeature::SaveToProperties()
{
    ++saves;
    return S_OK;
}

STDMETHODIMP TestFeature::JoinTransaction(IKV_Transaction*)
{
    ++joins;
    return S_OK;
}

HRESULT TestFeature::DispatchNameFallback(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept
{
    if (count != 1 || std::wcscmp(names[0], L"Execute") != 0)
        return DISP_E_UNKNOWNNAME;
    ids[0] = kExecuteId;
    return S_OK;
}

HRESULT TestFeature::DispatchInvokeFallback(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                            UINT*) noexcept
{
    // Execute takes exactly three arguments; another count is answered as an unknown member.
    if (id != kExecuteId || !params || params->cArgs != 3)
        return DISP_E_MEMBERNOTFOUND;
    ++executions;
    return S_OK;
}

void registerTestCreationStrings()
{
    CKavrel::setTestCreationStrings(kTestKeys);
}

} // namespace connecttest
