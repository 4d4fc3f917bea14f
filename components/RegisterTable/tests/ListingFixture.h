// What the listing's tests share: the fixture chip database (a chip with register blocks, a chip
// with plain registers, a chip without registers), an electronic component of the test's with
// its properties in a map, the shell's services as fakes, and a message pump.
#pragma once

#include <windows.h>

#include "FakeAppSettings.h"
#include "Mdx/IMdiShell.h"
#include "Zcm/CompMgrImp.h"

#include <CKavrel7Pointers.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tabletest {

// The text starts right after the opening parenthesis because an XML declaration must be the first
// thing in its document. The collection of "chip-blocks" names HTOTAL alone, while its blocks also
// hold VTOTAL and SCALE, so rows taken from the blocks can be told from rows taken from the
// collection; the Bare block has no collection. The registers of "chip-plain" are listed out of
// name order (ZETA, OLD, ALPHA, KEPT), and two carry Deprecated in different spellings, "true" and
// "True". Tests that rely on these names, orders or spellings break when they are changed.
inline constexpr const char* kChipDatabase = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="TableChips" version="1" file_version="2" ckavrel_version="7">
  <object uid="chip-blocks"><property name="ObjectType">ElectronicComponent</property>
    <collection name="Registers"><object_ref uid="htotal"/></collection></object>
  <object uid="block-timing"><property name="ObjectType">RegisterBlock</property><property name="Name">Timing</property>
    <property name="Parent">chip-blocks</property>
    <collection name="Registers"><object_ref uid="htotal"/><object_ref uid="vtotal"/></collection></object>
  <object uid="block-scaler"><property name="ObjectType">RegisterBlock</property><property name="Name">Scaler</property>
    <property name="Parent">chip-blocks</property>
    <collection name="Registers"><object_ref uid="scale"/></collection></object>
  <object uid="block-bare"><property name="ObjectType">RegisterBlock</property><property name="Name">Bare</property>
    <property name="Parent">chip-blocks</property></object>
  <object uid="htotal"><property name="ObjectType">Register</property><property name="Name">HTOTAL</property>
    <property name="Address">0x10</property><property name="BitSize">16</property></object>
  <object uid="vtotal"><property name="ObjectType">Register</property><property name="Name">VTOTAL</property>
    <property name="Address">0x14</property><property name="BitSize">16</property></object>
  <object uid="scale"><property name="ObjectType">Register</property><property name="Name">SCALE</property>
    <property name="Address">0x20</property><property name="BitSize">8</property></object>

  <object uid="chip-plain"><property name="ObjectType">ElectronicComponent</property>
    <collection name="Registers"><object_ref uid="zeta"/><object_ref uid="old"/><object_ref uid="alpha"/><object_ref uid="kept"/></collection></object>
  <object uid="zeta"><property name="ObjectType">Register</property><property name="Name">ZETA</property>
    <property name="Address">0x1</property></object>
  <object uid="old"><property name="ObjectType">Register</property><property name="Name">OLD</property>
    <property name="Address">0x2</property><property name="Deprecated">true</property></object>
  <object uid="alpha"><property name="ObjectType">Register</property><property name="Name">ALPHA</property>
    <property name="Address">0x3</property></object>
  <object uid="kept"><property name="ObjectType">Register</property><property name="Name">KEPT</property>
    <property name="Address">0x4</property><property name="Deprecated">True</property></object>

  <object uid="chip-none"><property name="ObjectType">ElectronicComponent</property></object>
</database>
)";

// Before the first database is made.
void installChipDatabase();

// Delivers this thread's messages until the condition holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

using PropertyMap = std::map<std::wstring, std::wstring>;

// An electronic component with its properties, usable from every apartment (free-threaded).
class FakeComponent : public IKV_ElectronicComponent, public IKV_Properties {
public:
    // The returned pointer holds the only reference, and the component works on its own copy of
    // the map.
    static IKV_ElectronicComponentPtr create(const PropertyMap& properties);
    // Reaches the object behind the interface so that a test can look into its map or make it
    // fail. The reference is good only while some pointer still holds the component.
    static FakeComponent& of(const IKV_ElectronicComponentPtr& component);

    // Property calls work on this map directly and without a lock, so a test must not touch it
    // while another thread may be calling.
    PropertyMap properties;
    bool failing = false; // every property call fails (a core that has gone)

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    // This one body overrides AddRef of both interfaces, so references taken through either share
    // a single count.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override;
    // QueryInterface answers for IDispatch, but calls by name are refused; callers have to use the
    // interface's own methods.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    STDMETHODIMP AddFeature(BSTR, IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFeature(IKV_ElectronicComponentFeature*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeature(BSTR, IKV_ElectronicComponentFeature**) override { return E_NOTIMPL; }
    // Unlike its neighbours it succeeds, with a null feature, so a caller must check the pointer
    // and not just the result.
    STDMETHODIMP FindFeature(SAFEARRAY*, IKV_ElectronicComponentFeature** feature) override;
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatures(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InstanceId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InstanceId(BSTR) override { return E_NOTIMPL; }

    // These four work on the map; a null name or value counts as an empty string. The bulk, flag
    // and matching calls after them are refused.
    STDMETHODIMP SetProperty(BSTR name, BSTR value) override;
    STDMETHODIMP GetProperty(BSTR name, BSTR* value) override;
    STDMETHODIMP HasProperty(BSTR name, VARIANT_BOOL* has) override;
    STDMETHODIMP RemoveProperty(BSTR name) override;
    STDMETHODIMP GetProperties(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetProperties(SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyNames(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyFlags(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetPropertyFlags(BSTR, SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP HasPropertyFlag(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP RemovePropertyFlag(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP AddPropertyFlag(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP MatchProperties(SAFEARRAY*, double*) override { return E_NOTIMPL; }

private:
    // Private, so that components live on the heap only: create makes them and the last Release
    // deletes them.
    FakeComponent();
    virtual ~FakeComponent();

    // Starts at one for the reference that create hands over. Atomic, because the free-threaded
    // marshaler lets several threads call the object directly.
    std::atomic<ULONG> m_references{1};
    // The aggregated marshaler's own unknown, released in the destructor; null when it could not
    // be created.
    IUnknown* m_marshaler = nullptr;
};

// The shell's settings and MDI shell as far as the listing reads them.
using FakeAppSettings = kvtest::FakeAppSettings;

// What the listing asked of the shell, kept outside the shell objects so that a test can read it.
// The opened worksheets are held by owning pointers; the other two members are plain pointers that
// keep nothing alive.
struct ShellRecord {
    std::vector<ztk::auto_ptr<Zfw::Mfc::Worksheet>> opened;
    std::vector<Zfw::Mfc::Worksheet*> activated;
    // Set by the test: neither opening nor activating a worksheet changes it.
    Zfw::Mfc::Worksheet* active = nullptr;
};

// Keeps no state of its own: the calls a test cares about go into the record, and the rest do
// nothing.
class RecordingShell : public Mdx::IMdiShell {
public:
    explicit RecordingShell(ShellRecord& record) : record(record) {}
    Zfw::Mfc::Worksheet* getActiveWorksheet() override { return record.active; }
    void activateWorksheet(Zfw::Mfc::Worksheet* worksheet) override { record.activated.push_back(worksheet); }
    void rebuildTitle() override {}
    void addTitlePart(unsigned long, const ztk::string&) override {}
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long) override
    {
        // Storing the pointer keeps the worksheet alive for the test after the caller lets go.
        // Opening always succeeds, and the worksheet does not become the active one.
        record.opened.push_back(worksheet);
        return true;
    }
    // Answers false for every worksheet and leaves no trace in the record.
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>&, unsigned long) override { return false; }
    void showWorksheet(Zfw::Mfc::Worksheet*) override {}
    void hideWorksheet(Zfw::Mfc::Worksheet*) override {}
    // A reference, not a copy: the record has to outlive the shell.
    ShellRecord& record;
};

// Makes a new object at each request, yet all shells share one record, so a worksheet opened
// through one is seen whichever shell is asked later. Other ids get an empty pointer.
class ShellFactory : public Zcm::ClassFactory {
public:
    // Handed to each FakeAppSettings made; a test fills it before the listing asks for its
    // settings.
    std::map<std::string, std::string> settings;
    ShellRecord record;
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;
};

// A component manager with the fake shell, and the listing module's factory in it.
struct ModuleSetUp {
    ModuleSetUp();
    ~ModuleSetUp();
    // Kept beside the manager so that tests can reach the settings and the record. Members are
    // destroyed in reverse order: the listing's factory pointer goes first, then the manager's,
    // then this one.
    ztk::auto_ptr<ShellFactory> shell;
    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    // Assigned in the constructor's body, since it is created from a manager that already has the
    // shell.
    ztk::auto_ptr<Zcm::ClassFactory> factory;
};

} // namespace tabletest
