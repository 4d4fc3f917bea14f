// What registering Database.dll wrote: the two creatable classes with their ProgIDs and the
// free threading model, no key for DatabaseObject, the AppID and both type libraries.
#include "DatabaseTestSupport.h"

#include <ClassesRegistry.h>

#include <atlcom.h>

namespace {

using kvtest::registryKeyExists;
using kvtest::registryText;

// Builds the registry path of a class key. The checks for present classes and for the absent
// DatabaseObject both go through it, so a wrong spelling would fail the present ones too and
// cannot by itself make the absence check pass.
std::wstring clsidKey(const CLSID& clsid)
{
    return L"CLSID\\" + ATL::guidText(clsid);
}

TEST(DatabaseRegistration, CreatableClassesAppIdAndTypeLibraries)
{
    // The ProgIDs are given without a version. The loop appends ".1" for the versioned form, so
    // "CKavrelDatabase7.Database" is also expected as "CKavrelDatabase7.Database.1".
    const struct {
        const CLSID& clsid;
        const wchar_t* description;
        const wchar_t* progId;
    } classes[] = {{CLSID_Database, L"Database Class", L"CKavrelDatabase7.Database"},
                   {CLSID_MutableDatabaseObject, L"MutableDatabaseObject Class",
                    L"CKavrelDatabase7.MutableDatabaseObject"}};
    const std::wstring appId = L"{F782089F-F071-4D1E-BCFC-1CACFF17CD4B}";
    for (const auto& c : classes) {
        const std::wstring key = clsidKey(c.clsid);
        const std::wstring versioned = std::wstring(c.progId) + L".1";
        // An absent value is compared as "(missing)", so it fails as a readable mismatch and the
        // remaining checks still run.
        EXPECT_EQ(registryText(key).value_or(L"(missing)"), c.description);
        EXPECT_EQ(registryText(key + L"\\InprocServer32", L"ThreadingModel").value_or(L"(missing)"), L"Free");
        EXPECT_EQ(registryText(key + L"\\ProgID").value_or(L"(missing)"), versioned);
        EXPECT_EQ(registryText(key + L"\\VersionIndependentProgID").value_or(L"(missing)"), c.progId);
        EXPECT_EQ(registryText(key, L"AppID").value_or(L"(missing)"), appId);
        // The links are checked both ways: the class key names its ProgIDs, and the unversioned
        // ProgID leads back to the class and on to the versioned name.
        EXPECT_EQ(registryText(std::wstring(c.progId) + L"\\CLSID").value_or(L"(missing)"), ATL::guidText(c.clsid));
        EXPECT_EQ(registryText(std::wstring(c.progId) + L"\\CurVer").value_or(L"(missing)"), versioned);
    }
    EXPECT_FALSE(registryKeyExists(clsidKey(CLSID_DatabaseObject)));
    EXPECT_EQ(registryText(L"AppID\\" + appId).value_or(L"(missing)"), L"CKavrelDatabase7");
    // The AppID is reached by its GUID and by the module name, and the module's entry must lead to
    // the same GUID as the classes do.
    EXPECT_EQ(registryText(L"AppID\\Database.DLL", L"AppID").value_or(L"(missing)"), appId);
    EXPECT_TRUE(registryKeyExists(L"TypeLib\\" + ATL::guidText(LIBID_CKavrelDatabase7) + L"\\1.0"));
    EXPECT_TRUE(registryKeyExists(L"TypeLib\\" + ATL::guidText(LIBID_CKavrel7) + L"\\1.0"));
}

} // namespace
