// The project's placeholder for a connector that a project file names and no plug-in offers.
#include "ProjectImp.h"

#include "MissingConnectorCreation.h"

#include "projectfile/ObjectProperties.h"
#include "projectfile/ProjectFileText.h"

#include <kcl/Conversions.h>

namespace CKavrel {
namespace {

using projectfile::check;
using projectfile::setProperty;

// Shared by all projects of the process and not reset, so placeholders of different projects get
// different numbers.
volatile LONG placeholderCounter = 0;

void setIfAbsent(IKV_Properties* properties, const wchar_t* name, const std::wstring& value)
{
    if (!projectfile::hasProperty(properties, name))
        setProperty(properties, name, value);
}

} // namespace

IKV_PropertiesPtr ProjectImp::addMissingConnector(const std::wstring& fileUid,
                                                  const std::map<std::wstring, std::wstring>& properties)
{
    // The accessor is fetched before the connector is made, so a project without a PC component
    // fails before a number is used up.
    const IKV_ElectronicComponentPtr pc = pcComponent();
    IKV_ElectronicComponentAccessor* rawAccessor = nullptr;
    const HRESULT found = pc ? pc->QueryInterface(IID_IKV_ElectronicComponentAccessor,
                                                  reinterpret_cast<void**>(&rawAccessor))
                             : E_POINTER;
    if (FAILED(found))
        throw kcl::Exception(L"Internal error: could not QI to IKV_ElectronicComponentAccessor", found);
    // The false adopts the reference that QueryInterface added, without a second one.
    const _com_ptr_t<_com_IIID<IKV_ElectronicComponentAccessor, &IID_IKV_ElectronicComponentAccessor>> accessor(
        rawAccessor, false);

    const IKV_ElectronicComponentFeaturePtr connector = createMissingConnector(this);
    // InterlockedIncrement returns the new value, so the first placeholder gets 1 - 1 = 0 and the
    // uid "MissingConnector 0".
    const LONG number = InterlockedIncrement(&placeholderCounter) - 1;
    const std::wstring uid = kcl::format(L"MissingConnector %d", static_cast<int>(number));
    check(connector->put_Uid(_bstr_t(uid.c_str())), connector, IID_IKV_ElectronicComponentFeature);

    const IKV_PropertiesPtr settings = projectfile::propertiesOf(connector);
    for (const auto& [name, value] : properties)
        setProperty(settings, name, value);
    // Written after the file's properties, so it replaces an "OriginalUID" among them. The three
    // defaults below only fill gaps: a "Name" from the file stays.
    setProperty(settings, L"OriginalUID", fileUid);
    setIfAbsent(settings, L"Name", L"MissingConnector");
    setIfAbsent(settings, L"FeatureType", L"MissingConnector");
    setIfAbsent(settings, L"UID", uid);

    // Added last, so the component receives the connector with its uid and properties already set.
    check(accessor->AddFeature(connector), accessor, IID_IKV_ElectronicComponentAccessor);
    return settings;
}

} // namespace CKavrel
