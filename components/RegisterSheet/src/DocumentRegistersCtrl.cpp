/*
 * Ties a register grid to its document: columns, column ids, grouping and the modified flag live
 * in the document, while the project and the application settings come from the module. Both
 * constructors end in registerForEvents; from then on each event renews the project, and a
 * settings change also updates the pending mark. m_project is shared with the worker and is
 * touched only under m_projectLock. The commands change a flag first and then bring the grid up to
 * date, if it has a window. Selected registers can also be opened as a document of their own.
 */
#include "DocumentRegistersCtrl.h"

#include "DocumentSpecialProperty.h"
#include "ModuleState.h"
#include "RegisterSheetFrame.h"
#include "RegisterSheetTempl.h"

#include "ControlsIds.h"
#include "FrameCommon/KavrelHelp.h"
#include "Mdx/IMdiShell.h"
#include "ztk/single_lock.h"

namespace RegisterDocument {

using KavrelCtrls::MID_REGISTER_DUMP;
using KavrelCtrls::MID_REGISTER_GROUP_CATEGORIES;
using KavrelCtrls::MID_REGISTER_HIGHLIGHT_DIFFERENCE;

namespace {

constexpr const char* kCategoryKey = "Category";
constexpr const char* kMarkPendingSetting = "MarkPendingRegisters";

struct DefaultColumn {
    const char* name;
    int width;
};

// Grid names in display order. csvColumns turns them into the file's names, so "SavedValue" here
// is "Value" in a saved file.
constexpr DefaultColumn kDefaultColumns[] = {{"Name", 250},    {"Address", 100}, {"Bitfield", 80},
                                             {"BitSize", 80},  {"Value", 100},   {"SavedValue", 100}};

} // namespace

// The control's share of the module's event registry: a counted object of its own, so that the
// registry never owns the control, which its form view deletes.
class RegistersCtrl::EventPart : public FrameCommon::IEventHandler {
public:
    // The reference holds only as long as the control; its destructor therefore takes this part
    // out of the registry.
    explicit EventPart(RegistersCtrl& control) : m_control(control) {}
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override { m_control.handleEvent(*event); }

private:
    RegistersCtrl& m_control;
};

// A command not listed here goes on to the base class's map.
BEGIN_MESSAGE_MAP(RegistersCtrl, KavrelCtrls::RegistersCtrl)
    ON_COMMAND(MID_REGISTER_GROUP_CATEGORIES, OnGroupCategories)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_GROUP_CATEGORIES, OnUpdateGroupCategories)
    ON_COMMAND(MID_REGISTER_HIGHLIGHT_DIFFERENCE, OnHighlightDifference)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_HIGHLIGHT_DIFFERENCE, OnUpdateHighlightDifference)
    ON_COMMAND(MID_REGISTER_DUMP, OnDump)
    ON_UPDATE_COMMAND_UI(MID_REGISTER_DUMP, OnUpdateDump)
END_MESSAGE_MAP()

RegistersCtrl::RegistersCtrl(RegisterSheet& document) : m_document(document)
{
    setReadOnly(false);
    setGroupCategories(document.isGroupCategories());
    // A document that brings its own headers keeps them; the defaults are for one without any.
    if (m_document.headers().empty())
        addDefaultColumns();
    registerForEvents();
}

RegistersCtrl::RegistersCtrl(RegisterSheet& document, SelectionFrame) : m_document(document)
{
    setReadOnly(false);
    // A selection frame starts grouped whatever the document says, and with an empty collection.
    setGroupCategories(true);
    m_document.registers().clearAll();
    registerForEvents();
}

RegistersCtrl::~RegistersCtrl()
{
    // The worker asks for the project: it ends before anything it reaches goes.
    getTaskGroup().stop();
    // An exception leaving a destructor would end the program.
    try {
        unregisterEventHandler(m_eventPart);
    } catch (...) {
        // The module's factory is gone already.
    }
}

void RegistersCtrl::addDefaultColumns()
{
    // The headers go into the document, so a later control over the same document finds them and
    // adds none.
    for (const DefaultColumn& column : kDefaultColumns)
        m_document.headers().emplace_back(new KavrelCtrls::ColumnHeader(column.name, column.width, nextColumnId()));
}

void RegistersCtrl::registerForEvents()
{
    // The project is in place before the first event can arrive.
    renewProject();
    // Kept as a member because the destructor has to unregister this same object.
    m_eventPart = new EventPart(*this);
    registerEventHandler(m_eventPart);
    try {
        applyMarkPendingSetting();
    } catch (...) {
        // Without the shell's settings the control starts with the grid's default.
    }
}

// ---- hooks ----

bool RegistersCtrl::getSpecialProperty(const ztk::string& column, KavrelCtrls::RegisterEntry* row, ztk::string& text)
{
    // The document's own properties win over the grid's. Rows without a register go straight to
    // the base class.
    if (row && row->getRegister() && documentSpecialProperty(column.c_str(), text, row->getRegister()))
        return true;
    return KavrelCtrls::RegistersCtrl::getSpecialProperty(column, row, text);
}

void RegistersCtrl::getDisplayableSpecialProperties(std::vector<ztk::string>& names)
{
    KavrelCtrls::RegistersCtrl::getDisplayableSpecialProperties(names);
    names.push_back("ChipID");
}

void RegistersCtrl::markModified(bool modified)
{
    m_document.setModifiedFlag(modified);
}

int RegistersCtrl::nextColumnId()
{
    // Column ids come from the document's counter, so controls over one document do not hand out
    // the same id twice.
    return static_cast<int>(m_document.takeNextEntryId());
}

void RegistersCtrl::getProject(IKV_Project** project)
{
    // Keeps the worker from reading the pointer while renewProject replaces it.
    const ztk::single_lock guard(m_projectLock, true);
    *project = m_project.get();
}

void RegistersCtrl::mergeComponents(const Components& components)
{
    m_chips.insert(components.begin(), components.end());
}

// ---- events ----

void RegistersCtrl::renewProject()
{
    // The project is fetched before the lock is taken, so the worker waits only for the assignment
    // and not for the fetch.
    const IKV_ProjectPtr project = coreProject();
    const kcl::GIT_Ptr<IKV_Project> held(project.GetInterfacePtr());
    const ztk::single_lock guard(m_projectLock, true);
    m_project = held;
}

void RegistersCtrl::handleEvent(const FrameCommon::Event& event)
{
    // Done for every kind of event, before the type is looked at.
    renewProject();
    if (event.getType() == FrameCommon::Event::AppSettingsChanged)
        applyMarkPendingSetting();
}

void RegistersCtrl::applyMarkPendingSetting()
{
    const ztk::auto_ptr<FrameCommon::IAppSettings> settings = appSettings();
    // Without a stored setting the grid keeps its present state. Any stored text other than "true"
    // turns the mark off.
    if (!settings->hasValue(kMarkPendingSetting))
        return;
    const bool show = settings->getValue(kMarkPendingSetting) == "true";
    if (show == isShowValuePending())
        return;
    setShowValuePending(show);
    // The constructor also comes through here, when there may be no window yet to repaint.
    if (CWnd* window = getTreeCtrl().getWnd(); window && window->GetSafeHwnd())
        window->Invalidate();
}

// ---- commands ----

void RegistersCtrl::repaintGrid()
{
    CWnd* window = getTreeCtrl().getWnd();
    if (!window || !window->GetSafeHwnd())
        return;
    // Groups are expanded after the reload, so that it applies to the reloaded rows.
    getTreeCtrl().reload();
    if (isShowCategories())
        expandGroups();
}

void RegistersCtrl::OnGroupCategories()
{
    const bool group = !isGroupCategories();
    setGroupCategories(group);
    // The next control over this document starts from the stored flag.
    m_document.setGroupCategories(group);
    markModified(true);
    KavrelCtrls::RegisterEntryCollection& collection = getCollection();
    Registers registers;
    // The registers are taken out before clearAll and put back once the key is set; this local
    // list keeps them in between.
    collection.getRegisters(registers);
    collection.clearAll();
    // The collection files registers by the key it has when they arrive.
    if (group)
        collection.setGroupKey(kCategoryKey);
    collection.setRegisters(registers);
    repaintGrid();
}

void RegistersCtrl::OnUpdateGroupCategories(CCmdUI* command)
{
    command->Enable(TRUE);
    command->SetCheck(isGroupCategories() ? 1 : 0);
}

void RegistersCtrl::OnHighlightDifference()
{
    // Toggled even without a window, so the flag is right when the rows are drawn later.
    m_highlightDifference = !m_highlightDifference;
    CWnd* window = getTreeCtrl().getWnd();
    if (!window || !window->GetSafeHwnd())
        return;
    // The grid keeps each cell's colours from the row's last refresh: a repaint alone would
    // draw the old highlight.
    Rows rows;
    getCollection().getAllRegisterEntries(rows);
    refreshRegisters(rows);
    window->Invalidate();
}

void RegistersCtrl::OnUpdateHighlightDifference(CCmdUI* command)
{
    command->Enable(TRUE);
    command->SetCheck(m_highlightDifference ? 1 : 0);
}

void RegistersCtrl::OnDump()
{
    OnRegisterDump(kDumpHeader);
}

void RegistersCtrl::OnUpdateDump(CCmdUI* command)
{
    command->Enable(TRUE);
}

// ---- selection ----

void RegistersCtrl::onSelChanged()
{
    // A failure in the help must not keep the base class from handling the selection.
    try {
        showHelpForSelection();
    } catch (...) {
        // Help is optional.
    }
    KavrelCtrls::RegistersCtrl::onSelChanged();
}

void RegistersCtrl::showHelpForSelection()
{
    if (geSelectionSize() != 1 || !componentManager())
        return;
    Rows rows;
    Groups groups;
    getSelectedEntries(rows, groups);
    // One selected entry may be a group or a row without a register; neither has a database object
    // to show help for.
    if (rows.size() != 1 || !groups.empty() || !rows.front()->getRegister())
        return;
    const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(FrameCommon::IKavrelHelp::ID);
    // The cast gives null both for a component that was not created and for one without this
    // interface, so one test covers both. found has to stay alive while help is used.
    auto* help = dynamic_cast<FrameCommon::IKavrelHelp*>(found.get());
    if (!help)
        return;
    // Adopts the reference from get() instead of adding a second one.
    const IKV_DatabaseObjectPtr object(rows.front()->getRegister()->getDBObject().get(), false);
    const FrameCommon::UnknownPtr unknown(object);
    help->showHelp(kcl::GIT_Ptr<IUnknown>(unknown.GetInterfacePtr()));
}

// Opens the selected registers in a worksheet of their own, over a new document from the shared
// template. Rows without a register are skipped.
void RegistersCtrl::showRegistersInCategory()
{
    Rows rows;
    getSelectedRegisterEntries(rows, true);
    Registers registers;
    for (const auto& row : rows)
        if (row->getRegister())
            registers.push_back(row->getRegister());

    // The copy brings the sort and group keys. They are read before clearAll and set again before
    // setRegisters, because registers are filed by the key in force when they arrive.
    KavrelCtrls::RegisterEntryCollection selection(getCollection());
    const ztk::string sortKey = selection.getSortKey();
    const ztk::string groupKey = selection.getGroupKey();
    selection.clearAll();
    selection.setGroupKey(groupKey);
    selection.setSortKey(sortKey);
    selection.setRegisters(registers);

    const ztk::auto_ptr<Mdx::IMdiShell> shell = mdiShell();
    Mdx::IMdiShell& worksheets = *shell;
    const ztk::string title = selectionTitle(selection);
    const ztk::auto_ptr<Zfw::Document> created = sharedTemplate().createDocument(title.c_str());
    const ztk::auto_ptr<RegisterSheet> document(dynamic_cast<RegisterSheet*>(created.get()));
    {
        // The block drops this reference to the frame before the document is closed, since the
        // frame was built over that document. When the worksheet opens, the return skips the close
        // and the document stays open for it.
        const ztk::auto_ptr<RegisterSheetFrame> frame(new RegisterSheetFrame(*document, getHeaders(), selection));
        if (worksheets.openWorksheet(ztk::auto_ptr<Zfw::Mfc::Worksheet>(frame.get()), Mdx::IMdiShell::mdiChild))
            return;
    }
    // No window took the frame: the shared template lets the document go.
    document->close();
}

} // namespace RegisterDocument
