/*
 * Gives the tests their data: the fixture database on disk, objects, registers and rows built in
 * memory from name and value pairs, and a fake chip. installChipDatabase must run before the first
 * lookup by uid, as it writes the file and sets the folder variable. The row helpers build on each
 * other, from a mutable object through a register to a row. The fake chip implements little more
 * than FindFeature, which records what it was asked and returns the one feature it was given.
 */
#include "ModelTestSupport.h"

#include "ChipDatabaseFixture.h"

#include <KavrelUtil/ObjectModel.h>
#include <cmn/testing/TempFolder.h>
#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace ctltest {

void installChipDatabase()
{
    // Kept to the end of the process: the database stays mapped while the library is loaded.
    auto* appData = new cmn::testing::TempFolder;
    const std::string repository = appData->file("Repository");
    CreateDirectoryA(repository.c_str(), nullptr);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the variable below points to its folder.
    std::ofstream(repository + "\\controls.xml", std::ios::binary) << kChipDatabase;
    _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
}

IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    IKV_DatabaseObjectPtr found;
    EXPECT_TRUE(database);
    if (database) {
        // A failed expectation is recorded but does not leave the function, so the caller then
        // gets a null pointer and has to cope with it.
        EXPECT_EQ(database->GetObjectByUid(_bstr_t(uid), &found), S_OK);
    }
    return found;
}

IKV_MutableDatabaseObjectPtr mutableObject(Properties properties)
{
    IKV_MutableDatabaseObjectPtr object;
    CLSID classId;
    EXPECT_EQ(CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId), S_OK);
    EXPECT_EQ(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IKV_MutableDatabaseObject,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    for (const auto& [name, value] : properties)
        object->SetProperty(_bstr_t(name), _bstr_t(value));
    return object;
}

IKV_DatabaseObjectPtr objectWith(Properties properties)
{
    // The conversion asks the mutable object for its read interface; both pointers refer to the
    // same object.
    return IKV_DatabaseObjectPtr(mutableObject(properties));
}

ztk::auto_ptr<KavrelCtrls::Register> registerWith(Properties properties)
{
    // Without an accessor and a chip, such a register has only its database properties to work
    // with.
    return new KavrelCtrls::Register(objectWith(properties), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr());
}

ztk::auto_ptr<KavrelCtrls::RegisterEntry> rowWith(Properties properties)
{
    return new KavrelCtrls::RegisterEntry(registerWith(properties));
}

std::vector<std::string> namesOf(const KavrelCtrls::RegisterEntry::Rows& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row->getRegister()->getAllValueString("Name"));
    return names;
}

FakeChip::FakeChip(IKV_ElectronicComponentFeaturePtr feature) : m_feature(feature)
{
    // The free-threaded marshaler lets other apartments of the process use the chip directly,
    // without a proxy. Code that keeps the chip for use on several threads depends on this.
    CoCreateFreeThreadedMarshaler(this, &m_marshaler);
}

FakeChip::~FakeChip()
{
    if (m_marshaler)
        m_marshaler->Release();
}

IKV_ElectronicComponentPtr FakeChip::create(IKV_ElectronicComponentFeaturePtr feature)
{
    // With false the smart pointer takes over the reference the new object starts with, instead of
    // adding one.
    return IKV_ElectronicComponentPtr(new FakeChip(feature), false);
}

FakeChip& FakeChip::of(const IKV_ElectronicComponentPtr& chip)
{
    // Valid only for a chip that came from create, as the cast is not checked.
    return *static_cast<FakeChip*>(chip.GetInterfacePtr());
}

std::vector<std::vector<std::wstring>> FakeChip::filters() const
{
    return m_filters;
}

HRESULT FakeChip::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // All three interfaces lie on one inheritance line, so a single pointer answers for each, and
    // IUnknown keeps the same identity.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IKV_ElectronicComponent) {
        *object = static_cast<IKV_ElectronicComponent*>(this);
        AddRef();
        return S_OK;
    }
    // Marshaling is left to the helper object; if that could not be created, the request ends in
    // E_NOINTERFACE like any unknown one.
    if (riid == IID_IMarshal && m_marshaler)
        return m_marshaler->QueryInterface(riid, object);
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeChip::AddRef()
{
    return ++m_refs;
}

ULONG FakeChip::Release()
{
    // The count is copied first, because the member no longer exists after the delete.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT FakeChip::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    // Zero tells callers that there is no type information, in line with the E_NOTIMPL answers
    // below.
    return S_OK;
}
HRESULT FakeChip::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT FakeChip::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT FakeChip::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }
HRESULT FakeChip::AddFeature(BSTR, IKV_ElectronicComponentFeature*) { return E_NOTIMPL; }
HRESULT FakeChip::RemoveFeature(IKV_ElectronicComponentFeature*) { return E_NOTIMPL; }
HRESULT FakeChip::GetFeature(BSTR, IKV_ElectronicComponentFeature**) { return E_NOTIMPL; }

HRESULT FakeChip::FindFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature)
{
    std::vector<std::wstring> texts;
    const kcl::detail::VariantArrayReader reader(filter);
    // An element that is not a string still takes its place in the record, so positions match the
    // filter: ("FeatureType", 5) is kept as "FeatureType", "<no text>".
    for (long i = 0; i < reader.count(); ++i)
        texts.push_back(V_VT(&reader.at(i)) == VT_BSTR ? V_BSTR(&reader.at(i)) : L"<no text>");
    m_filters.push_back(texts);
    *feature = m_feature;
    // The caller owns the returned reference, hence the AddRef. A chip made without a feature
    // answers S_OK with a null pointer, which stands for "nothing found" and not for a failed
    // call.
    if (*feature)
        (*feature)->AddRef();
    return S_OK;
}

HRESULT FakeChip::FindFeatures(SAFEARRAY*, SAFEARRAY**) { return E_NOTIMPL; }
HRESULT FakeChip::GetFeatures(SAFEARRAY**) { return E_NOTIMPL; }
HRESULT FakeChip::get_InstanceId(BSTR*) { return E_NOTIMPL; }
HRESULT FakeChip::put_InstanceId(BSTR) { return E_NOTIMPL; }

} // namespace ctltest
