// "CKavrelDatabase7.MutableDatabaseObject" from the registered library: it starts empty, grows,
// answers like a database object, fails with its own codes and texts, and serves both of its
// interfaces through one IDispatch.
#include "DatabaseTestSupport.h"

#include <ErrorInfoHook.h>

using namespace dbo::testing;

namespace {

constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x80045623);
constexpr HRESULT kReferenceNotFound = static_cast<HRESULT>(0x80045F01);
constexpr HRESULT kCollectionNotFound = static_cast<HRESULT>(0x80045F00);
constexpr HRESULT kMethodNotImplemented = static_cast<HRESULT>(0x80045645);

class MutableDatabaseObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_HRESULT_SUCCEEDED(com.result());
        mutableObject = createMutable();
        ASSERT_TRUE(mutableObject);
        ASSERT_HRESULT_SUCCEEDED(mutableObject.QueryInterface(&object));
    }

    ATL::CComPtr<IKV_DatabaseObject> memberWithUid(const wchar_t* uid)
    {
        ATL::CComPtr<IKV_MutableDatabaseObject> member = createMutable();
        EXPECT_HRESULT_SUCCEEDED(member->SetUid(ATL::CComBSTR(uid)));
        ATL::CComPtr<IKV_DatabaseObject> read;
        member.QueryInterface(&read);
        return read;
    }

    comsupp::ScopedComInit com;
    ATL::CComPtr<IKV_MutableDatabaseObject> mutableObject;
    ATL::CComPtr<IKV_DatabaseObject> object;
};

TEST_F(MutableDatabaseObjectTest, StartsEmpty)
{
    ATL::CComBSTR uid(L"not yet");
    ASSERT_HRESULT_SUCCEEDED(object->get_Uid(&uid));
    EXPECT_EQ(uid.Length(), 0u);
    Array properties, references, names;
    ASSERT_HRESULT_SUCCEEDED(object->GetProperties(properties.out()));
    ASSERT_HRESULT_SUCCEEDED(object->GetReferences(references.out()));
    ASSERT_HRESULT_SUCCEEDED(object->GetCollectionNames(names.out()));
    EXPECT_TRUE(properties.texts().empty());
    EXPECT_TRUE(references.texts().empty());
    EXPECT_TRUE(names.texts().empty());
}

TEST_F(MutableDatabaseObjectTest, PropertiesAreKeptAsGivenInOrdinalOrder)
{
    ASSERT_HRESULT_SUCCEEDED(mutableObject->SetUid(ATL::CComBSTR(L"bus7")));
    for (const wchar_t* name : {L"b", L"[readonly]a", L"B", L"a"})
        ASSERT_HRESULT_SUCCEEDED(mutableObject->SetProperty(ATL::CComBSTR(name), ATL::CComBSTR(L"1")));
    // Replacing keeps one entry.
    ASSERT_HRESULT_SUCCEEDED(mutableObject->SetProperty(ATL::CComBSTR(L"b"), ATL::CComBSTR(L"2")));

    ATL::CComBSTR uid, value;
    ASSERT_HRESULT_SUCCEEDED(object->get_Uid(&uid));
    EXPECT_STREQ(uid, L"bus7");
    ASSERT_HRESULT_SUCCEEDED(object->GetProperty(ATL::CComBSTR(L"b"), &value));
    EXPECT_STREQ(value, L"2");
    Array pairs;
    ASSERT_HRESULT_SUCCEEDED(object->GetProperties(pairs.out()));
    EXPECT_EQ(pairs.texts(), (Texts{L"B", L"1", L"[readonly]a", L"1", L"a", L"1", L"b", L"2"}));

    // No flag is interpreted and names are case-sensitive.
    for (const wchar_t* name : {L"readonly]a", L"A"}) {
        VARIANT_BOOL present = VARIANT_TRUE;
        ASSERT_HRESULT_SUCCEEDED(object->HasProperty(ATL::CComBSTR(name), &present));
        EXPECT_EQ(present, VARIANT_FALSE);
        ATL::CComBSTR missing;
        EXPECT_TRUE(failed(object->GetProperty(ATL::CComBSTR(name), &missing), kPropertyNotFound,
                           std::wstring(L"Property not found") + name, IID_IKV_DatabaseObject));
    }
}

TEST_F(MutableDatabaseObjectTest, ReferencesAndCollectionsHoldTheObjectsThemselves)
{
    ATL::CComPtr<IKV_DatabaseObject> first = memberWithUid(L"m1");
    ATL::CComPtr<IKV_DatabaseObject> second = memberWithUid(L"m2");
    ASSERT_HRESULT_SUCCEEDED(mutableObject->SetReference(ATL::CComBSTR(L"Up"), first));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->SetReference(ATL::CComBSTR(L"Up"), second));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->SetReference(ATL::CComBSTR(L"Side"), first));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddCollection(ATL::CComBSTR(L"empty")));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddCollection(ATL::CComBSTR(L"empty")));
    // Added to a collection not yet made; the same member twice.
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddToCollection(ATL::CComBSTR(L"Members"), second));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddToCollection(ATL::CComBSTR(L"Members"), first));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddToCollection(ATL::CComBSTR(L"Members"), second));

    ATL::CComBSTR uid;
    ASSERT_HRESULT_SUCCEEDED(object->GetReference(ATL::CComBSTR(L"Up"), &uid));
    EXPECT_STREQ(uid, L"m2");
    ATL::CComPtr<IKV_DatabaseObject> up;
    ASSERT_HRESULT_SUCCEEDED(object->GetReferencedObject(ATL::CComBSTR(L"Up"), &up));
    EXPECT_EQ(static_cast<IKV_DatabaseObject*>(up), static_cast<IKV_DatabaseObject*>(second));
    Array references, uids, members, empty, names;
    ASSERT_HRESULT_SUCCEEDED(object->GetReferences(references.out()));
    EXPECT_EQ(references.texts(), (Texts{L"Side", L"m1", L"Up", L"m2"}));
    ASSERT_HRESULT_SUCCEEDED(object->GetCollection(ATL::CComBSTR(L"Members"), uids.out()));
    EXPECT_EQ(uids.texts(), (Texts{L"m2", L"m1", L"m2"}));
    ASSERT_HRESULT_SUCCEEDED(object->GetCollectionObjects(ATL::CComBSTR(L"Members"), members.out()));
    EXPECT_EQ(members.uids(), (Texts{L"m2", L"m1", L"m2"}));
    ASSERT_HRESULT_SUCCEEDED(object->GetCollection(ATL::CComBSTR(L"empty"), empty.out()));
    EXPECT_TRUE(empty.texts().empty());
    // Ordinal order: upper case before lower case.
    ASSERT_HRESULT_SUCCEEDED(object->GetCollectionNames(names.out()));
    EXPECT_EQ(names.texts(), (Texts{L"Members", L"empty"}));
}

TEST_F(MutableDatabaseObjectTest, HeldNullObjects)
{
    ASSERT_HRESULT_SUCCEEDED(mutableObject->SetReference(ATL::CComBSTR(L"Nothing"), nullptr));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddToCollection(ATL::CComBSTR(L"Holes"), nullptr));

    ATL::CComPtr<IKV_DatabaseObject> referenced = memberWithUid(L"not null");
    ASSERT_HRESULT_SUCCEEDED(object->GetReferencedObject(ATL::CComBSTR(L"Nothing"), &referenced));
    EXPECT_FALSE(referenced);
    Array members;
    ASSERT_HRESULT_SUCCEEDED(object->GetCollectionObjects(ATL::CComBSTR(L"Holes"), members.out()));
    ASSERT_EQ(members.elements().size(), 1u);
    EXPECT_EQ(members.elements()[0].vt, VT_DISPATCH);
    EXPECT_FALSE(members.elements()[0].pdispVal);

    // A held null object cannot answer its uid.
    ATL::CComBSTR uid;
    Array array;
    EXPECT_TRUE(failed(object->GetReference(ATL::CComBSTR(L"Nothing"), &uid), E_POINTER, L"", IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetReferences(array.out()), E_POINTER, L"", IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetCollection(ATL::CComBSTR(L"Holes"), array.out()), E_POINTER, L"",
                       IID_IKV_DatabaseObject));
}

TEST_F(MutableDatabaseObjectTest, FailuresHaveTheirCodesTextsAndInterfaceGuids)
{
    const std::wstring longName(3000, L'n');
    ATL::CComBSTR text;
    ATL::CComPtr<IKV_DatabaseObject> target;
    Array array;
    EXPECT_TRUE(failed(object->GetProperty(ATL::CComBSTR(L"Name"), &text), kPropertyNotFound,
                       L"Property not foundName", IID_IKV_DatabaseObject));
    // The name is cut to 2047 characters.
    EXPECT_TRUE(failed(object->GetProperty(ATL::CComBSTR(longName.c_str()), &text), kPropertyNotFound,
                       L"Property not found" + longName.substr(0, 2047), IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetReference(ATL::CComBSTR(L"Bus"), &text), kReferenceNotFound,
                       L"Reference not foundBus", IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetReferencedObject(ATL::CComBSTR(L"Bus"), &target), kReferenceNotFound,
                       L"Reference not foundBus", IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetCollection(ATL::CComBSTR(L"Regs"), array.out()), kCollectionNotFound,
                       L"Collection not foundRegs", IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetCollectionObjects(ATL::CComBSTR(L"Regs"), array.out()), kCollectionNotFound,
                       L"Collection not foundRegs", IID_IKV_DatabaseObject));
    ASSERT_HRESULT_SUCCEEDED(mutableObject->AddCollection(ATL::CComBSTR(L"Features")));
    EXPECT_TRUE(failed(object->GetConnectorFeatures(ATL::CComBSTR(L"Features"), ATL::CComBSTR(L"DDC"), array.out()),
                       kMethodNotImplemented, L"Method not implemented", IID_IKV_DatabaseObject));
    EXPECT_TRUE(failed(object->GetProperties(nullptr), E_INVALIDARG, L"Invalid parameter.", IID_IKV_DatabaseObject));

    ATL::CComPtr<ISupportErrorInfo> support;
    ASSERT_HRESULT_SUCCEEDED(object.QueryInterface(&support));
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_DatabaseObject), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_MutableDatabaseObject), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKV_Database), S_FALSE);
}

TEST_F(MutableDatabaseObjectTest, OneDispatchServesBothInterfaces)
{
    ATL::CComPtr<IDispatch> dispatch;
    ASSERT_HRESULT_SUCCEEDED(mutableObject.QueryInterface(&dispatch));
    const struct {
        const wchar_t* name;
        DISPID id;
    } members[] = {{L"SetUid", 0x00010001}, {L"AddToCollection", 0x00010005}, {L"Uid", 0x00020001},
                   {L"GetProperty", 0x00020002}, {L"GetConnectorFeatures", 0x0002000D}};
    for (const auto& member : members) {
        LPOLESTR name = const_cast<LPOLESTR>(member.name);
        DISPID id = 0;
        ASSERT_HRESULT_SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
        EXPECT_EQ(id, member.id) << narrow(member.name);
    }

    ATL::CComVariant uid(L"through dispatch");
    DISPPARAMS setArguments{&uid, nullptr, 1, 0};
    ASSERT_HRESULT_SUCCEEDED(dispatch->Invoke(0x00010001, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                              &setArguments, nullptr, nullptr, nullptr));
    DISPPARAMS none{};
    ATL::CComVariant read;
    ASSERT_HRESULT_SUCCEEDED(dispatch->Invoke(0x00020001, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                              &read, nullptr, nullptr));
    EXPECT_STREQ(read.bstrVal, L"through dispatch");
}

} // namespace
