// The component's features from its chip database object: each member of "Features" is made by
// its creation script or by the project's factory, configured from the database and inserted.
#include "ElectronicComponentImp.h"

#include <kcl/Exception.h>
#include <kcl/Conversions.h>
#include <kcl/Log.h>
#include <kcl/ScriptWrapper.h>
#include <kcl/VariantArray.h>

#include <ztk/auto_ptr.h>

#include <memory>
#include <vector>

namespace CKavrel {
namespace {

const _bstr_t kFeatures(L"Features");
const _bstr_t kCreationScript(L"CreationScript");
const _bstr_t kCreationFunction(L"CreationFunction");
const _bstr_t kCoClass(L"CoClass");
const _bstr_t kConnector(L"connector");
const _bstr_t kDependency(L"Dependency");
const _bstr_t kName(L"Name");

// Raises a failed result as _com_error. Passing the object and the interface lets the error carry
// the object's own description, which the log lines of createByScript print.
void check(HRESULT hr, IUnknown* object, const IID& iid)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, iid);
}

// An empty _bstr_t can hold a null pointer, which must not reach a %s in the log formats.
const wchar_t* textOf(const _bstr_t& text)
{
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

void logError(const std::wstring& text)
{
    kcl::Log::error(5, text.c_str());
}

// The reads of a feature's database object; failures raise _com_error.
class DatabaseEntry {
public:
    // Takes no reference: the object must be kept alive by the caller for as long as the entry is
    // used. createFeatures does so through its list of entries.
    explicit DatabaseEntry(IKV_DatabaseObject* object) : m_object(object) {}

    IKV_DatabaseObject* object() const { return m_object; }

    _bstr_t uid() const
    {
        BSTR uid = nullptr;
        check(m_object->get_Uid(&uid), m_object, IID_IKV_DatabaseObject);
        // The false adopts the string that the call returned, so it is freed once and not copied.
        return _bstr_t(uid, false);
    }
    bool hasProperty(const _bstr_t& name) const
    {
        VARIANT_BOOL present = VARIANT_FALSE;
        check(m_object->HasProperty(name, &present), m_object, IID_IKV_DatabaseObject);
        return present != VARIANT_FALSE;
    }
    _bstr_t property(const _bstr_t& name) const
    {
        BSTR value = nullptr;
        check(m_object->GetProperty(name, &value), m_object, IID_IKV_DatabaseObject);
        return _bstr_t(value, false);
    }
    bool hasReference(const _bstr_t& name) const
    {
        VARIANT_BOOL present = VARIANT_FALSE;
        check(m_object->HasReference(name, &present), m_object, IID_IKV_DatabaseObject);
        return present != VARIANT_FALSE;
    }
    _bstr_t referencedUid(const _bstr_t& name) const
    {
        IKV_DatabaseObject* referenced = nullptr;
        check(m_object->GetReferencedObject(name, &referenced), m_object, IID_IKV_DatabaseObject);
        // Adopts the reference that the call returned. A call that succeeds but gives no object is
        // raised as E_POINTER rather than used.
        const IKV_DatabaseObjectPtr held(referenced, false);
        if (!held)
            _com_issue_error(E_POINTER);
        return DatabaseEntry(held).uid();
    }

private:
    IKV_DatabaseObject* m_object;
};

// Collects all entries before any feature is created, so one bad element raises an error while the
// component is still unchanged. A chip without the collection gives an empty list.
std::vector<IKV_DatabaseObjectPtr> featureEntries(IKV_DatabaseObject* chip)
{
    std::vector<IKV_DatabaseObjectPtr> entries;
    VARIANT_BOOL present = VARIANT_FALSE;
    check(chip->HasCollection(kFeatures, &present), chip, IID_IKV_DatabaseObject);
    if (present == VARIANT_FALSE)
        return entries;
    SAFEARRAY* objects = nullptr;
    check(chip->GetCollectionObjects(kFeatures, &objects), chip, IID_IKV_DatabaseObject);
    // Declared before the reader, so the array is destroyed only after the reader is gone.
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(objects);
    const kcl::detail::VariantArrayReader reader(objects);
    for (long index = 0; index < reader.count(); ++index) {
        const VARIANT& element = reader.at(index);
        if (V_VT(&element) != VT_DISPATCH && V_VT(&element) != VT_UNKNOWN)
            _com_issue_error(DISP_E_TYPEMISMATCH);
        // Reading V_UNKNOWN serves both accepted types, since IDispatch derives from IUnknown and
        // the variant's members share storage. The pointer then queries for the database interface
        // and stays null if the element lacks it.
        const IKV_DatabaseObjectPtr entry(V_UNKNOWN(&element));
        if (!entry)
            _com_issue_error(E_NOINTERFACE);
        entries.push_back(entry);
    }
    return entries;
}

// Runs the entry's "CreationFunction" of its "CreationScript" in an interpreter of its own,
// with the entry, the component and the project; null unless it returns an object.
IDispatchPtr createByScript(const DatabaseEntry& entry, IKV_ElectronicComponent* component, IKV_Project* project)
{
    // Both reads stand outside the try block: a database failure here is raised to the caller,
    // while a failure of the script itself is logged and gives null.
    const _bstr_t function = entry.property(kCreationFunction);
    const _bstr_t script = entry.property(kCreationScript);
    try {
        ztk::auto_ptr<kcl::ScriptWrapper> wrapper(new kcl::ScriptWrapper());
        const HRESULT added = wrapper->addCode(script);
        if (FAILED(added))
            _com_issue_error(added);
        const _variant_t result = wrapper->execute(function, _variant_t(static_cast<IDispatch*>(entry.object())),
                                                   _variant_t(static_cast<IDispatch*>(component)),
                                                   _variant_t(static_cast<IDispatch*>(project)));
        // The returned pointer takes its own reference before result is destroyed. Any other
        // variant type, even VT_UNKNOWN, gives null without a log line here; createFeatures logs
        // that case.
        return V_VT(&result) == VT_DISPATCH ? IDispatchPtr(V_DISPATCH(&result)) : IDispatchPtr();
    } catch (const _com_error& error) {
        logError(kcl::format(L"Error creating feature with uid='%s'. Error message is: %s", textOf(entry.uid()),
                             textOf(error.Description())));
    } catch (const kcl::Exception& error) {
        logError(kcl::format(L"Error creating feature with uid='%s'. Error message is: %s", textOf(entry.uid()),
                             textOf(error.message())));
    } catch (...) {
        logError(kcl::format(L"Error creating feature with uid='%s'. ", textOf(entry.uid())));
    }
    return IDispatchPtr();
}

// The project's creation string named by the entry's "CoClass"; null when the factory fails.
IDispatchPtr createByCoClass(const DatabaseEntry& entry, IKV_Project* project)
{
    const _bstr_t coClass = entry.property(kCoClass);
    IDispatch* created = nullptr;
    // Without a project there is no factory to ask, so this counts as E_POINTER and is logged like
    // a failed creation.
    const HRESULT hr = project ? project->CreateObject(coClass, &created) : E_POINTER;
    if (SUCCEEDED(hr))
        return IDispatchPtr(created, false);
    logError(kcl::format(L"Failed to create a feature with database object uid=%s; %s", textOf(entry.uid()),
                         textOf(_bstr_t(_com_error(hr).ErrorMessage()))));
    return IDispatchPtr();
}

IDispatchPtr createFeatureObject(const DatabaseEntry& entry, IKV_ElectronicComponent* component,
                                 IKV_Project* project)
{
    // The script wins when an entry has both properties; a failed script does not fall back to the
    // class.
    if (entry.hasProperty(kCreationScript))
        return createByScript(entry, component, project);
    if (entry.hasProperty(kCoClass))
        return createByCoClass(entry, project);
    logError(kcl::format(L"Failed to create a feature with database object uid=%s", textOf(entry.uid())));
    return IDispatchPtr();
}

// The interface the created object lacks, or null when it has all three.
const wchar_t* missingInterface(IDispatch* created)
{
    // Each temporary pointer queries for its interface and is null when the object lacks it. The
    // first gap in this order is the one that gets reported.
    if (!IKV_ElectronicComponentFeaturePtr(created))
        return L"IKV_ElectronicComponentFeature";
    if (!IKV_ProjectObjectPtr(created))
        return L"IKV_ProjectObject";
    if (!IKV_PropertiesPtr(created))
        return L"IKV_Properties";
    return nullptr;
}

void setProperty(const IKV_PropertiesPtr& properties, const wchar_t* name, const _bstr_t& value)
{
    check(properties->SetProperty(_bstr_t(name), value), properties, IID_IKV_Properties);
}

// Prepares a feature for insertion. It relies on missingInterface having returned null, so the
// three pointers below are not tested. A failing call is raised and ends createFeatures, rather
// than skipping just this entry.
void configure(const IDispatchPtr& created, const DatabaseEntry& entry, IKV_Project* project)
{
    const IKV_ElectronicComponentFeaturePtr feature(created);
    const IKV_ProjectObjectPtr projectObject(created);
    const IKV_PropertiesPtr properties(created);
    const _bstr_t uid = entry.uid();
    check(projectObject->LoadFromDatabaseObject(entry.object()), projectObject, IID_IKV_ProjectObject);
    check(projectObject->putref_Project(project), projectObject, IID_IKV_ProjectObject);
    // Set after loading and before addFeature, which receives only the feature and files it under
    // this uid.
    check(feature->put_Uid(uid), feature, IID_IKV_ElectronicComponentFeature);
    setProperty(properties, L"[readonly,private,nonpersist]UID", uid);
    // Dependency defaults to the connector: with connector C1 and dependency D1 the properties are
    // C1 and D1, with C1 alone both are C1. An entry that has a Dependency but no connector gets
    // neither property.
    if (entry.hasReference(kConnector)) {
        const _bstr_t connector = entry.referencedUid(kConnector);
        setProperty(properties, L"[readonly,private,nonpersist]PhysicalConnector", connector);
        setProperty(properties, L"[readonly,private,nonpersist]Dependency",
                    entry.hasReference(kDependency) ? entry.referencedUid(kDependency) : connector);
    }
    setProperty(properties, L"[readonly,private]DBObjectUID", uid);
}

// The command's name, or empty when the feature is no command or has no "Name".
_bstr_t commandName(const IDispatchPtr& created)
{
    // Tested first, so that a "Name" on a feature that is no command registers nothing.
    if (!IKV_CommandPtr(created))
        return _bstr_t();
    const IKV_PropertiesPtr properties(created);
    VARIANT_BOOL present = VARIANT_FALSE;
    check(properties->HasProperty(kName, &present), properties, IID_IKV_Properties);
    if (present == VARIANT_FALSE)
        return _bstr_t();
    BSTR name = nullptr;
    check(properties->GetProperty(kName, &name), properties, IID_IKV_Properties);
    return _bstr_t(name, false);
}

} // namespace

// Takes each entry through creation, interface check, configuration, insertion and command
// registration, in that order. A skipped entry does not stop the later ones, but a raised error
// does, and features inserted before it stay in the component.
void ElectronicComponentImp::createFeatures(IKV_DatabaseObject* databaseObject)
{
    const IKV_ProjectPtr owner = project();
    for (const IKV_DatabaseObjectPtr& element : featureEntries(databaseObject)) {
        const DatabaseEntry entry(element);
        const IDispatchPtr created = createFeatureObject(entry, this, owner);
        // Also reached after createFeatureObject has logged its own reason, so one failed entry
        // can leave two log lines.
        if (!created) {
            logError(kcl::format(L"Creation script for database object with uid=%s returned invalid object",
                                 textOf(entry.uid())));
            continue;
        }
        if (const wchar_t* missing = missingInterface(created)) {
            logError(kcl::format(L"Script created object for database object with uid=%s does not implement %s "
                                 L"interface",
                                 textOf(entry.uid()), missing));
            continue;
        }
        configure(created, entry, owner);
        const IKV_ElectronicComponentFeaturePtr feature(created);
        // A duplicate uid is refused only after configure has set the project, so the project is
        // taken back from the refused feature. The feature is then released when created goes out
        // of scope, unless something else holds it.
        if (!addFeature(feature)) {
            const IKV_ProjectObjectPtr refused(created);
            check(refused->putref_Project(nullptr), refused, IID_IKV_ProjectObject);
            continue;
        }
        // Registered only after insertion, so a refused feature does not leave a command behind.
        const _bstr_t name = commandName(created);
        if (name.length())
            registerCommand(name, IKV_CommandPtr(created));
    }
}

} // namespace CKavrel
