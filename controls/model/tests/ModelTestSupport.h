// Helpers of the register model's tests: the fixture chip database of the real Database.dll
// (compiled into a temp application data folder before any test runs), in-memory database
// objects, and a chip stand-in whose FindFeature answers with a given feature.
#pragma once

#include "model/Register.h"
#include "model/RegisterEntry.h"

#include <CKavrel7Pointers.h>
#include <ztk/auto_ptr.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ctltest {

using Properties = std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>;

// Writes the fixture XML into a repository of a temp folder and makes it the process's
// application data folder; call before the first database is created.
void installChipDatabase();

// An object of the compiled fixture database.
IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid);
// A "CKavrelDatabase7.MutableDatabaseObject" with the properties.
IKV_MutableDatabaseObjectPtr mutableObject(Properties properties);
IKV_DatabaseObjectPtr objectWith(Properties properties);

// A register without accessor and chip over an in-memory object.
ztk::auto_ptr<KavrelCtrls::Register> registerWith(Properties properties);
ztk::auto_ptr<KavrelCtrls::RegisterEntry> rowWith(Properties properties);

// "Name" of each row's register.
std::vector<std::string> namesOf(const KavrelCtrls::RegisterEntry::Rows& rows);

// A chip whose FindFeature answers with `feature` (may be null) and keeps the filters it got.
// Free-threaded: every apartment gets the object itself.
class FakeChip : public IKV_ElectronicComponent {
public:
    static IKV_ElectronicComponentPtr create(IKV_ElectronicComponentFeaturePtr feature);
    static FakeChip& of(const IKV_ElectronicComponentPtr& chip);

    // The texts of each filter that FindFeature was given.
    std::vector<std::vector<std::wstring>> filters() const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    HRESULT STDMETHODCALLTYPE AddFeature(BSTR, IKV_ElectronicComponentFeature*) override;
    HRESULT STDMETHODCALLTYPE RemoveFeature(IKV_ElectronicComponentFeature*) override;
    HRESULT STDMETHODCALLTYPE GetFeature(BSTR, IKV_ElectronicComponentFeature**) override;
    HRESULT STDMETHODCALLTYPE FindFeature(SAFEARRAY* filter, IKV_ElectronicComponentFeature** feature) override;
    HRESULT STDMETHODCALLTYPE FindFeatures(SAFEARRAY*, SAFEARRAY**) override;
    HRESULT STDMETHODCALLTYPE GetFeatures(SAFEARRAY**) override;
    HRESULT STDMETHODCALLTYPE get_InstanceId(BSTR* id) override;
    HRESULT STDMETHODCALLTYPE put_InstanceId(BSTR id) override;

private:
    explicit FakeChip(IKV_ElectronicComponentFeaturePtr feature);
    virtual ~FakeChip();

    std::atomic<ULONG> m_refs{1};
    IUnknown* m_marshaler = nullptr;
    IKV_ElectronicComponentFeaturePtr m_feature;
    std::vector<std::vector<std::wstring>> m_filters;
};

} // namespace ctltest
