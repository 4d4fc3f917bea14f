// The probe's reports on what the program's components hold: command ids bound by name, the
// shell project's memory accessors, commands and transactions in the core, the documents of the
// register template, and documents opened through the document manager.
#include <afxwin.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <vector>

#include "CKavrel7Pointers.h"
#include "FrameCommon/Commands.h"
#include "FrameCommon/Project.h"
#include "ProbeLog.h"
#include "Zcm/CompMgrImp.h"
#include "Zcm/Interfaces.h"
#include "Zfw/Document.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Msg.h"
#include "kcl/VariantArray.h"

namespace guiprobe {
namespace {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// The pointer get() gives belongs to held, so a Found must outlive each use of it; callers keep it
// in a local for the whole report. A null held and an object of another type both come out as
// null, so one test covers both.
template <class Wanted>
struct Found {
    ztk::auto_ptr<Zcm::Interface> held;
    Wanted* get() const { return dynamic_cast<Wanted*>(held.get()); }
};

template <class Wanted>
Found<Wanted> find()
{
    return {components().createInterface(Wanted::ID)};
}

// The caller owns the returned array and puts it in an ArrayHolder. Each value goes in as a BSTR
// copy: two texts fill elements 0 and 1, and an empty list gives an array without elements.
SAFEARRAY* texts(std::initializer_list<const wchar_t*> values)
{
    kcl::detail::NewVariantArray array(static_cast<long>(values.size()));
    long index = 0;
    for (const wchar_t* value : values) {
        // Both lines write the same element; the index moves on only in the second one.
        V_VT(&array.elements()[index]) = VT_BSTR;
        V_BSTR(&array.elements()[index++]) = SysAllocString(value);
    }
    return array.release();
}

// The objects of an array that a call returned.
std::vector<IUnknown*> objectsOf(SAFEARRAY* array)
{
    // The pointers are borrowed, without a reference of their own: they hold only while the array
    // does, so callers keep the array in an ArrayHolder beyond their loop. A null array gives no
    // objects.
    std::vector<IUnknown*> objects;
    if (!array)
        return objects;
    const kcl::detail::VariantArrayReader reader(array);
    // Elements of other types are passed over. An IDispatch is an IUnknown too, so V_UNKNOWN reads
    // both kinds.
    for (long i = 0; i < reader.count(); ++i)
        if (V_VT(&reader.at(i)) == VT_DISPATCH || V_VT(&reader.at(i)) == VT_UNKNOWN)
            objects.push_back(V_UNKNOWN(&reader.at(i)));
    return objects;
}

// Null when there is no template container or it finds no template for the name; the reports on
// documents test for it.
ztk::auto_ptr<Zfw::DocumentTemplate> csvTemplate()
{
    const auto templates = find<Zfw::ITemplateContainer>();
    return templates.get() ? templates.get()->findDocTemplate("new.csv") : ztk::auto_ptr<Zfw::DocumentTemplate>();
}

// A failed call of the core fails the report (the probe logs "failed <hr>"): an answer without
// what the call would have given would read as a state of the program.
void checked(HRESULT hr)
{
    // The thrown _com_error is caught in answer(), which logs the failure line and then still the
    // end line. Success codes other than S_OK, such as S_FALSE, pass.
    if (FAILED(hr))
        _com_issue_error(hr);
}

} // namespace

// The names are split at white space, so two names give two lines in the order asked.
void logIds(const std::string& names)
{
    std::istringstream words(names);
    for (std::string name; words >> name;)
        log("id " + name + " " + std::to_string(Zfw::Msg::requestExistingWindowMessage(name.c_str())));
}

// Serves "memory" and "run" alike: with an empty caption it only lists. With a caption it also
// runs each command that matches, so a caption that two components share runs twice and logs two
// "ran" lines.
void logMemory(const std::string& runCaption)
{
    const auto project = find<FrameCommon::IProject>();
    const IKV_ProjectPtr core = project.get() ? project.get()->getCoreProject() : nullptr;
    if (!core) {
        log("no project");
        return;
    }
    const ArrayHolder all(texts({}));
    SAFEARRAY* components = nullptr;
    checked(core->FindElectronicComponents(all.get(), &components));
    // Takes over the array as soon as the call has succeeded, and keeps the objects of the loop
    // below alive.
    const ArrayHolder heldComponents(components);
    for (IUnknown* object : objectsOf(components)) {
        const IKV_ElectronicComponentPtr component(object);
        const ArrayHolder filter(texts({L"FeatureType", L"MemoryAccessor"}));
        SAFEARRAY* features = nullptr;
        checked(component->FindFeatures(filter.get(), &features));
        const ArrayHolder heldFeatures(features);
        for (IUnknown* feature : objectsOf(features)) {
            BSTR connected = nullptr;
            checked(IKV_PropertiesPtr(feature)->GetProperty(_bstr_t(L"Connected"), &connected));
            // The false makes the _bstr_t take over the string instead of copying it, so it is
            // freed once the line is built.
            log(std::string("accessor ") + static_cast<const char*>(_bstr_t(connected, false)));
        }
        FrameCommon::CommandDescriptors commands;
        project.get()->getCommands(new FrameCommon::CommandTargetGIT(component), commands);
        for (const auto& command : commands) {
            log("command " + command->getText());
            if (!runCaption.empty() && command->getText() == runCaption)
                log(std::string("ran ") + (project.get()->executeCommand(command) ? "true" : "false"));
        }
    }
}

// The transactions are asked from the core project through another of its interfaces; without a
// shell project or a core project there is no manager either.
void logTransactions()
{
    const auto project = find<FrameCommon::IProject>();
    const IKV_TransactionManagerPtr manager(project.get() ? project.get()->getCoreProject() : nullptr);
    if (!manager) {
        log("failed no project");
        return;
    }
    SAFEARRAY* all = nullptr;
    checked(manager->GetTransactions(&all));
    const ArrayHolder held(all);
    for (IUnknown* object : objectsOf(all)) {
        const IKV_TransactionPtr transaction(object);
        // A transaction whose status or name cannot be read is left out and the others are still
        // reported, so this -1 is not logged.
        long status = -1;
        BSTR name = nullptr;
        if (!transaction || FAILED(transaction->get_Status(&status)) || FAILED(transaction->get_Name(&name)))
            continue;
        log("transaction " + std::to_string(status) + " " + static_cast<const char*>(_bstr_t(name, false)));
    }
}

// Each step runs only if the one before gave something: no template, no document, a failed create
// or a failed open all end in "new false".
void logNewDocument()
{
    bool opened = false;
    if (const ztk::auto_ptr<Zfw::DocumentTemplate> csv = csvTemplate()) {
        const ztk::auto_ptr<Zfw::Document> document = csv->createDocument("");
        opened = document && document->create(false) && document->open();
    }
    log(std::string("new ") + (opened ? "true" : "false"));
}

void logDocuments()
{
    // Without the template nothing is logged, which reads the same as a template without
    // documents.
    if (const ztk::auto_ptr<Zfw::DocumentTemplate> csv = csvTemplate())
        for (unsigned long index = 0; index < csv->getDocumentsNumber(); ++index) {
            const ztk::auto_ptr<Zfw::Document> document = csv->getDocument(index);
            log(std::string("document ") + document->getPath().c_str() + "|" + (document->getModifiedFlag() ? "1" : "0"));
        }
}

void logOpen(const std::string& path)
{
    const auto documents = find<Zfw::IDocManager>();
    if (!documents.get()) {
        log("opened none");
        return;
    }
    const bool opened = documents.get()->openDocument(path.c_str(), false);
    // Asked after the attempt, whether it succeeded or not, so the line names the document that is
    // active by then. With a failed open and no active document it is "opened 0 - -".
    const ztk::auto_ptr<Zfw::Document> active = documents.get()->getActiveDocument();
    log(std::string("opened ") + (opened ? "1 " : "0 ") + (active ? active->getTemplate().getName().c_str() : "-") + " " +
        (active ? active->getPath().c_str() : "-"));
}

} // namespace guiprobe
