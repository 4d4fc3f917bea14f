/*
 * Sets up the object database for the test program and converts project files between byte arrays
 * and std::string. Before the first test a global gtest environment writes a database with the
 * object chipB and points KAVREL_APPDATA_FOLDER at its folder; addChip later fetches that object
 * and lets a project create a component from it. Calls wrapped in check throw _com_error on
 * failure, which ends the test that needed them.
 */
#include "ProjectFileTestSupport.h"

#include "VodTestSupport.h"

#include <KavrelUtil/ObjectModel.h>
#include <ZXml/ZXml.h>
#include <kcl/ByteArray.h>
#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace projectfiletest {
namespace {

class ChipDatabaseEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Kept to the end of the process: the database stays mapped while the library is loaded.
        auto* appData = new cmn::testing::TempFolder;
        const std::string repository = appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        vod::testing::writeFile(repository + "\\projectfile.xml",
                                vod::testing::database("DbProjectFile", R"(
            <object uid="chipB"><property name="ObjectType">ElectronicComponent</property></object>)"));
        _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
    }
};

// The initializer runs before main, in time for gtest to call SetUp ahead of the tests. gtest
// takes ownership of the environment, so it must not be deleted here.
testing::Environment* const chipDatabase = testing::AddGlobalTestEnvironment(new ChipDatabaseEnvironment);

void check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}

} // namespace

// The caller owns the array. The length is passed explicitly, so NUL characters inside the text
// are kept.
SAFEARRAY* arrayOf(const std::string& text)
{
    return kcl::toSafeArray(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Takes ownership and destroys the array, so it must not be used afterwards. A null array gives
// "<null>", which equals no document.
std::string takeText(SAFEARRAY* array)
{
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(array);
    if (!array)
        return "<null>";
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(array);
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// Takes the declaration from what ZXml writes for an empty document and drops the last character,
// so that the expected root element can be appended directly.
std::string declaration()
{
    const std::string empty = ZXml::Document::makeEmpty()->toString();
    return empty.substr(0, empty.size() - 1);
}

IKV_ElectronicComponentPtr addChip(const IKV_ProjectPtr& project)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        _com_issue_error(E_POINTER);
    IKV_DatabaseObjectPtr object;
    check(database->GetObject(_bstr_t(L"chipB"), &object));
    IKV_ElectronicComponentPtr component;
    check(project->CreateElectronicComponent(object, &component));
    return component;
}

// The result of the call is not checked: an unknown uid leaves the pointer null, which callers
// assert on.
IKV_ElectronicComponentFeaturePtr featureOf(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
{
    IKV_ElectronicComponentFeaturePtr feature;
    component->GetFeature(_bstr_t(uid), &feature);
    return feature;
}

std::vector<std::wstring> featureUids(const IKV_ElectronicComponentPtr& component)
{
    SAFEARRAY* array = nullptr;
    check(component->GetFeatures(&array));
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(array);
    std::vector<std::wstring> uids;
    kcl::detail::VariantArrayReader reader(array);
    for (long index = 0; index < reader.count(); ++index) {
        IKV_ElectronicComponentFeaturePtr feature(V_DISPATCH(&reader.at(index)));
        BSTR uid = nullptr;
        check(feature->get_Uid(&uid));
        // The _bstr_t adopts the BSTR and frees it once the text has been copied into the vector.
        uids.emplace_back(_bstr_t(uid, false));
    }
    return uids;
}

// The name may carry flags in front, as in "[user]Window". The object is asked for IKV_Properties,
// so projects and components can both be passed.
void setProperty(IUnknown* object, const wchar_t* name, const wchar_t* value)
{
    IKV_PropertiesPtr properties(object);
    check(properties->SetProperty(_bstr_t(name), _bstr_t(value)));
}

} // namespace projectfiletest
