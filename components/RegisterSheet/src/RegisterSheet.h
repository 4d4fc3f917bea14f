// The register document: the registers and bit fields a user collects from the project's chips,
// the grid's column headers and the grouping choice, and one worker (multithreaded apartment)
// that runs the document's load and save tasks while the caller waits.
#pragma once

#include "CKavrel7Pointers.h"
#include "Zfw/Mfc/Document.h"
#include "grid/ColumnHeader.h"
#include "kcl/Task.h"
#include "kcl/TaskGroup.h"
#include "model/RegisterEntryCollection.h"

#include <vector>

namespace RegisterDocument {

class LoadDialogs;

class RegisterSheet : public Zfw::Mfc::Document {
public:
    class LoadTask;
    class SaveTask;
    class RegisterLookup;
    using Headers = std::vector<ztk::auto_ptr<KavrelCtrls::ColumnHeader>>;

    RegisterSheet(Zfw::DocumentTemplate& owner, const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile);
    ~RegisterSheet() override;

    void onActivate() override {}
    void onDeactivate() override {}
    bool onCreate() override { return true; }
    // The load task on the worker; a loaded file goes to the front of the recent documents.
    bool onLoad(bool silent) override;
    // The same with the project and the user's side given.
    bool loadFrom(const IKV_ProjectPtr& project, LoadDialogs& dialogs);
    // The save task on the worker; a saved file joins the recent documents where it is.
    bool onSave() override;
    // True when the framework opened it and the document has a frame.
    bool onOpen() override;

    // The current id, then the next one.
    unsigned long takeNextEntryId() { return m_nextEntryId++; }
    Headers& headers() { return m_headers; }
    const Headers& headers() const { return m_headers; }
    KavrelCtrls::RegisterEntryCollection& registers() { return m_registers; }
    const KavrelCtrls::RegisterEntryCollection& registers() const { return m_registers; }
    bool isGroupCategories() const { return m_groupCategories; }
    void setGroupCategories(bool group) { m_groupCategories = group; }

private:
    // Queues the task and waits for its end, without a time limit.
    void runOnWorker(const ztk::auto_ptr<kcl::Task>& task);
    bool addToRecentDocuments(bool moveToFront);

    unsigned long m_nextEntryId = 1;
    Headers m_headers;
    KavrelCtrls::RegisterEntryCollection m_registers;
    bool m_groupCategories = false;
    kcl::TaskGroup m_worker;
};

} // namespace RegisterDocument
