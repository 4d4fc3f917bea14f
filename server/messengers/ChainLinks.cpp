/*
 * Wraps the COM calls that feature chains need, so that callers get smart pointers and plain
 * values while failures are raised as _com_error through `check`. A link is followed by reading a
 * uid from one of its properties and asking the component for the feature with that uid. Searches
 * instead pass a filter array of name and value texts to the component or to a connector. The
 * array helpers hand out copies that the receiver owns. Reporting to the dump listeners is the
 * exception to the error rule: it logs failures and never raises.
 */
#include "ChainLinks.h"

#include <kcl/Log.h>
#include <kcl/VariantArray.h>

#include <cwchar>
#include <cwctype>

#include <memory>

namespace CKavrel::chain {

_bstr_t propertyText(IKV_Properties* object, const wchar_t* name)
{
    BSTR value = nullptr;
    check(object->GetProperty(_bstr_t(name), &value), object, IID_IKV_Properties);
    // The call hands over ownership of the BSTR, so it is attached without a copy and freed by the
    // _bstr_t.
    return _bstr_t(value, false);
}

void setPropertyText(IKV_Properties* object, const wchar_t* name, const wchar_t* value)
{
    check(object->SetProperty(_bstr_t(name), _bstr_t(value)), object, IID_IKV_Properties);
}

bool isConnected(IKV_ElectronicComponentFeature* feature)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(feature->IsConnected(&connected), feature, IID_IKV_ElectronicComponentFeature);
    return connected != VARIANT_FALSE;
}

bool hasProperty(IKV_Properties* object, const wchar_t* name)
{
    VARIANT_BOOL has = VARIANT_FALSE;
    check(object->HasProperty(_bstr_t(name), &has), object, IID_IKV_Properties);
    return has != VARIANT_FALSE;
}

IKV_ElectronicComponentFeaturePtr findFeature(IKV_ElectronicComponent* component,
                                              std::initializer_list<const wchar_t*> filter)
{
    // The array stays ours during the search and is destroyed on return, also when `check` raises.
    const auto array = filterOf(filter);
    IKV_ElectronicComponentFeaturePtr found;
    check(component->FindFeature(array.get(), &found), component, IID_IKV_ElectronicComponent);
    return found;
}

IKV_ElectronicComponentFeaturePtr featureOf(IKV_ElectronicComponent* component, BSTR uid)
{
    if (!component)
        _com_issue_error(E_POINTER);
    IKV_ElectronicComponentFeaturePtr feature;
    check(component->GetFeature(uid, &feature), component, IID_IKV_ElectronicComponent);
    // A call that succeeds without a feature is raised too, so callers can use the result without
    // a null test.
    if (!feature)
        _com_issue_error(E_POINTER);
    return feature;
}

IKV_ElectronicComponentFeaturePtr physicalConnector(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component)
{
    // The conversion queries for the interface. It leaves the pointer empty for a null feature or
    // an unsupported interface, and raises other failures.
    const IKV_PropertiesPtr properties(feature);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    const _bstr_t uid = propertyText(properties, L"PhysicalConnector");
    return featureOf(component, uid);
}

std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> filterOf(std::initializer_list<const wchar_t*> texts)
{
    // Each text takes one element, so a name and its value fill two neighbours and their order
    // matters.
    kcl::detail::NewVariantArray filter(static_cast<long>(texts.size()));
    long i = 0;
    for (const wchar_t* text : texts) {
        V_VT(&filter.elements()[i]) = VT_BSTR;
        // A null text becomes an empty BSTR.
        V_BSTR(&filter.elements()[i]) = SysAllocString(text ? text : L"");
        ++i;
    }
    return std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>(filter.release());
}

IKV_ElectronicComponentFeaturePtr findFactory(IKV_Connector* connector, const wchar_t* factoryType,
                                              const wchar_t* protocol)
{
    // Two pairs, four elements: a feature has to match both the type and the protocol.
    const auto filter = filterOf({L"FeatureType", factoryType, L"protocol_UID", protocol});
    IKV_ElectronicComponentFeaturePtr factory;
    check(connector->FindConnectedFeature(filter.get(), &factory), connector, IID_IKV_Connector);
    return factory;
}

IKV_ElectronicComponentFeaturePtr dependency(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component)
{
    const IKV_PropertiesPtr properties(feature);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    // Works like `physicalConnector`, but follows a different property.
    const _bstr_t uid = propertyText(properties, L"Dependency");
    return featureOf(component, uid);
}

IKV_ElectronicComponentFeaturePtr userMessenger(IKV_ElectronicComponent* component)
{
    // Unlike `featureOf`, a missing component counts as nothing found.
    if (!component)
        return nullptr;
    return findFeature(component, {L"Connected", L"true", L"FeatureType", L"Messenger", L"User", L"true"});
}

void dump(IUnknown* link, long direction, SAFEARRAY* data) noexcept
{
    HRESULT hr = E_NOINTERFACE;
    try {
        IKV_DumpDispatcherPtr dispatcher;
        hr = link->QueryInterface(IID_IKV_DumpDispatcher, reinterpret_cast<void**>(&dispatcher));
        // A link without a dispatcher keeps the failed query's code and ends in the log like a
        // failed report.
        if (SUCCEEDED(hr))
            hr = dispatcher->Dump(direction, data);
        if (SUCCEEDED(hr))
            return;
        wchar_t line[128];
        swprintf(line, 128, L"A transfer could not be reported to the dump listeners (0x%08lx)",
                 static_cast<unsigned long>(hr));
        // Logging stays inside the try block because an exception leaving this noexcept function
        // would end the process.
        kcl::Log::error(1, line);
    } catch (...) {
        // nothing to report with
    }
}

unsigned long addressValue(const wchar_t* text)
{
    const bool hexadecimal = text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    // "0x1F" gives 31, "1F" gives 1, and "010" gives 10 because a leading zero does not mean
    // octal.
    return std::wcstoul(hexadecimal ? text + 2 : text, nullptr, hexadecimal ? 16 : 10);
}

long elementCount(SAFEARRAY* array)
{
    return kcl::detail::VariantArrayReader(array).count();
}

SAFEARRAY* copyElements(SAFEARRAY* source, long first, long count, long prefix, long suffix)
{
    const kcl::detail::VariantArrayReader reader(source);
    // With 4 elements, first 2 and count 2 are accepted, while first 2 and count 3 are refused
    // because 5 exceeds 4.
    if (first < 0 || count < 0 || first + count > reader.count())
        _com_issue_error(E_INVALIDARG);
    kcl::detail::NewVariantArray copy(prefix + count + suffix);
    // With first 1, count 2 and prefix 3, source elements 1 and 2 land at 3 and 4. VariantCopy
    // duplicates strings, so the new array does not depend on the source's.
    for (long i = 0; i < count; ++i)
        check(VariantCopy(&copy.elements()[prefix + i], const_cast<VARIANT*>(&reader.at(first + i))), nullptr, IID_IUnknown);
    // The caller now owns the array and has to destroy it.
    return copy.release();
}

} // namespace CKavrel::chain
