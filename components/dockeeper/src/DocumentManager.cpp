/*
 * Builds and runs the document manager's shared state: the templates offered by the loaded
 * components, the file watch, the accelerators, and the links to the MDI shell and application
 * window. Construction starts the watch thread before gathering templates, because each document
 * template is given that thread. A watch notice passes the post filter, which drops duplicates,
 * then reaches receive(), which may ask the user to reload the document. Worksheet activation sets
 * the active document and deactivation clears it. Other components are looked up when needed, and
 * the lookups here mostly do nothing if one is absent.
 */
#include "DocumentManager.h"

#include "../res/DocKeeperResources.h"
#include "CommandIds.h"
#include "Mdx/IMdiShell.h"
#include "ModuleState.h"
#include "Zfw/AccelTableFactory.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Mfc/DocumentTemplate.h"
#include "Zfw/Mfc/DocumentView.h"
#include "Zfw/Mfc/IAppWnd.h"
#include "ztk/smart_ptr.h"

namespace DocKeeper {

namespace {

ztk::auto_ptr<Zfw::IApplication> application()
{
    return findInterface<Zfw::IApplication>();
}

// Every answer to interface I of the components, in load order.
template <class I>
std::vector<ztk::auto_ptr<I>> componentsServing()
{
    // Stays empty when there is no component manager, so callers can loop over the result without
    // a check.
    std::vector<ztk::auto_ptr<I>> found;
    const ztk::auto_ptr<Zcm::CompMgrImp> manager = componentManager();
    if (!manager)
        return found;
    const unsigned long count = manager->getComponentsNumber();
    for (unsigned long index = 0; index < count; ++index) {
        // Components that do not serve the interface are weeded out by the cast, which gives null
        // for a null answer or another type.
        const ztk::auto_ptr<Zcm::Interface> answer = manager->getClassFactory(index)->createInterface(I::ID);
        if (auto* typed = dynamic_cast<I*>(answer.get()))
            found.push_back(typed);
    }
    return found;
}

unsigned long openAsValue(Zfw::DocumentTemplate& docTemplate)
{
    // The caption is required by the call but dropped; only the number matters for ranking
    // templates.
    ztk::string caption;
    unsigned long value = 0;
    docTemplate.getOpenAsData(caption, value);
    return value;
}

unsigned short keyOf(char character)
{
    // VkKeyScanA returns the virtual key in the low byte and the shift state in the high byte; the
    // mask keeps the key. On a US layout 's' gives 0x53. The result follows the keyboard layout
    // active when the manager is built.
    return static_cast<unsigned short>(::VkKeyScanA(character) & 0xFF);
}

} // namespace

// ---- construction ----

DocumentManager::DocumentManager(ZMsg::Sender& sender) : ZMsg::Recipient(sender), recentLists(new Zfw::MRUAgent)
{
    const ztk::auto_ptr<Zfw::IApplication> app = application();
    const ztk::auto_ptr<Zfw::ThreadContainer> threads = app ? app->getThreadContainer() : ztk::auto_ptr<Zfw::ThreadContainer>();
    // The ids must exist before the filter and the thread are built, as both are constructed from
    // them; the filter keeps copies.
    watchIdA.createUID();
    watchIdB.createUID();
    watchFilter = new FilesWatchMsgFilter(watchIdA, watchIdB);
    // Filter and recipient ids are registered before the thread starts, so the first notice
    // already finds both in place.
    sender.registerPostFilter(watchFilter);
    addID(watchIdA);
    addID(watchIdB);
    watchThread = new Zfw::FilesWatchThread(sender, watchIdA, watchIdB, threads, ztk::auto_ptr<ztk::logger>(), "");
    watchThread->startWatching();
    buildAccelerators();
    // Must come after the watch thread is created, since the templates receive it here.
    gatherTemplates();
    buildMenuContributions();
}

DocumentManager::~DocumentManager()
{
    // The thread is stopped before its filter is unregistered, so no notice is posted by it
    // without the filter.
    stopWatching();
    getSender().unregisterPostFilter(watchFilter);
    if (accelTable)
        ::DestroyAcceleratorTable(accelTable);
}

void DocumentManager::buildAccelerators()
{
    // FVIRTKEY makes the table read the key as a virtual key code, which is what keyOf returns.
    const unsigned char ctrl = FVIRTKEY | FCONTROL;
    Zfw::AccelTableFactory factory;
    factory.addAccelerator(ctrl, keyOf('n'), static_cast<unsigned short>(CommandIds::MID_FILE_NEW));
    factory.addAccelerator(ctrl, keyOf('o'), static_cast<unsigned short>(CommandIds::MID_FILE_OPEN));
    factory.addAccelerator(ctrl, keyOf('s'), static_cast<unsigned short>(CommandIds::MID_FILE_SAVE));
    // Same key as save; the shift flag alone tells the two apart.
    factory.addAccelerator(ctrl | FSHIFT, keyOf('s'), static_cast<unsigned short>(CommandIds::MID_FILE_SAVE_ALL));
    accelTable = factory.createAcceleratorHandle();
}

void DocumentManager::gatherTemplates()
{
    // Templates are kept in component load order, which decides between equal matches in the find
    // methods. Null templates are skipped, so the lists hold no null entries.
    for (const auto& component : componentsServing<Zfw::IProjectComponent>()) {
        const unsigned long count = component->getTemplatesNumber();
        for (unsigned long index = 0; index < count; ++index)
            if (const ztk::auto_ptr<Zfw::ProjectTemplate> found = component->getTemplate(index)) {
                found->setMRU(recentLists);
                projectTemplates.push_back(found);
            }
    }
    for (const auto& component : componentsServing<Zfw::IDocumentComponent>()) {
        const unsigned long count = component->getTemplatesNumber();
        for (unsigned long index = 0; index < count; ++index)
            if (const ztk::auto_ptr<Zfw::DocumentTemplate> found = component->getTemplate(index)) {
                // The templates share one recent list object, the same one that is loaded from and
                // saved to the profile.
                found->setMRU(recentLists);
                found->setWatchThread(watchThread);
                docTemplates.push_back(found);
            }
    }
}

// ---- templates ----

unsigned long DocumentManager::getDocTemplatesNumber() const
{
    return static_cast<unsigned long>(docTemplates.size());
}

ztk::auto_ptr<Zfw::DocumentTemplate> DocumentManager::getDocTemplate(unsigned long index) const
{
    // at() throws std::out_of_range for an index past the end; valid ones run from 0 to the count
    // less one.
    return docTemplates.at(index);
}

unsigned long DocumentManager::getProjectTemplatesNumber() const
{
    return static_cast<unsigned long>(projectTemplates.size());
}

ztk::auto_ptr<Zfw::ProjectTemplate> DocumentManager::getProjectTemplate(unsigned long index) const
{
    return projectTemplates.at(index);
}

ztk::auto_ptr<Zfw::DocumentTemplate> DocumentManager::findDocTemplate(const char* fileName, bool allTypes) const
{
    ztk::auto_ptr<Zfw::DocumentTemplate> choice;
    unsigned long choiceValue = 0;
    for (const auto& candidate : docTemplates) {
        if (!allTypes && candidate->getDocTemplateType() == 1)
            continue;
        if (!candidate->matchDocProfile(fileName))
            continue;
        const unsigned long value = openAsValue(*candidate);
        // The first match is taken, then a higher open-as value wins. An ordinary template (type
        // 0) also displaces a chosen fall-back (type 1) whatever the values: after a fall-back
        // with 5, an ordinary one with 3 takes over. With equal values and types the earlier one
        // stays.
        const bool better = !choice || value > choiceValue ||
                            (choice->getDocTemplateType() == 1 && candidate->getDocTemplateType() == 0);
        if (better) {
            choice = candidate;
            choiceValue = value;
        }
    }
    return choice;
}

ztk::auto_ptr<Zfw::ProjectTemplate> DocumentManager::findProjectTemplate(const char* fileName) const
{
    // The first template with a non-zero match wins; there is no ranking as for documents. No
    // match gives a null pointer.
    for (const auto& candidate : projectTemplates)
        if (candidate->matchDocType(fileName) != 0)
            return candidate;
    return {};
}

// ---- recent lists, watch ----

void DocumentManager::loadRecentLists()
{
    if (const ztk::auto_ptr<Zfw::IApplication> app = application())
        recentLists->load(app->getAppProfile());
}

void DocumentManager::saveRecentLists()
{
    if (const ztk::auto_ptr<Zfw::IApplication> app = application())
        recentLists->save(app->getAppProfile());
}

void DocumentManager::stopWatching()
{
    // A null thread marks the watch as ended, which makes a second call, such as the destructor's,
    // harmless.
    if (!watchThread)
        return;
    watchThread->stopWatching();
    // The templates hold the thread too, so they must let go of it before the last reference can
    // be released.
    for (const auto& docTemplate : docTemplates)
        docTemplate->setWatchThread(ztk::auto_ptr<Zfw::FilesWatchThread>());
    watchThread = nullptr;
}

bool DocumentManager::FilesWatchMsgFilter::isWatchNotice(const ZMsg::Message& message) const
{
    return message.getUID() == idA || message.getUID() == idB;
}

bool DocumentManager::FilesWatchMsgFilter::filter(ZMsg::Sender& sender, const ztk::auto_ptr<ZMsg::Message>& message,
                                                   ZMsg::ResultRecipient*)
{
    // Returning true lets a message through. Messages of other types or with other ids are not
    // this filter's concern and pass.
    auto* notice = dynamic_cast<Zfw::FilesWatchThread::DocumentMessage*>(message.get());
    if (!notice || !isWatchNotice(*notice))
        return true;
    for (auto queued = sender.beginQueue(); queued != sender.endQueue(); ++queued) {
        auto* waiting = dynamic_cast<Zfw::FilesWatchThread::DocumentMessage*>(queued->first.get());
        // Compares the document and not which of the two ids was used, so a waiting notice of
        // either kind holds back a new one for the same document.
        if (waiting && isWatchNotice(*waiting) && waiting->getValue() == notice->getValue())
            return false;
    }
    return true;
}

bool DocumentManager::receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*)
{
    auto* notice = dynamic_cast<Zfw::FilesWatchThread::DocumentMessage*>(message.get());
    // False tells the sender that the message was not handled here; a notice without a document is
    // refused too.
    if (!notice || (notice->getUID() != watchIdA && notice->getUID() != watchIdB) || !notice->getValue())
        return false;
    const ztk::auto_ptr<Zfw::Document> document = notice->getValue();
    // Both kinds of notice lead to the prompt; the second id refreshes the document's titles
    // first, so they are current while the prompt is open.
    if (notice->getUID() == watchIdB)
        document->updateTitles();
    showReloadPrompt(document);
    return true;
}

void DocumentManager::showReloadPrompt(const ztk::auto_ptr<Zfw::Document>& document)
{
    const auto answer = UserInterface::current()->prompt(IDS_RELOAD_CHANGED_FILE, document->getPath().c_str(),
                                                         Box::kIconQuestion | Box::kYes | Box::kNo);
    if (answer != Box::eYes)
        return;
    // After Yes, unsaved changes are given up: the flag is cleared before the file is read again.
    // Any other answer leaves the document as it was.
    document->setModifiedFlag(false);
    document->reload();
}

// ---- activation, worksheets, title ----

void DocumentManager::onWorksheetActivated()
{
    if (!AfxGetMainWnd())
        return;
    const ztk::auto_ptr<Mdx::IMdiShell> shell = findInterface<Mdx::IMdiShell>();
    Zfw::Mfc::Worksheet* worksheet = shell ? shell->getActiveWorksheet() : nullptr;
    auto* view = dynamic_cast<Zfw::Mfc::DocumentView*>(worksheet);
    // A worksheet that shows no document leaves activeDocument untouched; clearing it is left to
    // onWorksheetDeactivated.
    if (!view)
        return;
    activeDocument = &view->getDocument();
    activeDocument->onActivate();
}

void DocumentManager::onWorksheetDeactivated()
{
    if (!activeDocument)
        return;
    // The local reference keeps the document alive through onDeactivate, while the member is
    // cleared first so that getActiveDocument() already gives null during that call.
    const ztk::auto_ptr<Zfw::Document> leaving = activeDocument;
    activeDocument = nullptr;
    leaving->onDeactivate();
}

DocumentManager::MDIInitializer::MDIInitializer(const ztk::auto_ptr<Mdx::IMdiShell>& shell) : shell(shell) {}

DocumentManager::MDIInitializer::~MDIInitializer() = default;

bool DocumentManager::MDIInitializer::initialize(Zfw::Mfc::Worksheet* worksheet)
{
    // The raw pointer is wrapped in a counted one here, so the shell receives a reference and not
    // a bare pointer.
    shell->openWorksheet(ztk::auto_ptr<Zfw::Mfc::Worksheet>(worksheet), Mdx::IMdiShell::mdiChild);
    return true;
}

void DocumentManager::installMDIInitializer()
{
    // One initializer, holding the shell found at this moment, is shared by the templates; those
    // not built on the MFC class are skipped.
    const ztk::smart_ptr<Zfw::Mfc::Worksheet::Initializer> initializer(
        new MDIInitializer(findInterface<Mdx::IMdiShell>()));
    for (const auto& docTemplate : docTemplates)
        if (auto* bound = dynamic_cast<Zfw::Mfc::DocumentTemplate*>(docTemplate.get()))
            bound->setInitializer(initializer);
}

void DocumentManager::addProjectTitlePart()
{
    if (!currentProject)
        return;
    // The title part is the file name without its extension, then the description in brackets with
    // no space: "Plant.prj" described as "Demo" gives "Plant(Demo)". Without a description the
    // name stands alone.
    ztk::path name(currentProject->getPath().find_filename());
    name.remove_extension();
    ztk::string text = name.c_str();
    const ztk::string description = currentProject->getProfileDesc();
    if (!description.empty())
        text += "(" + description + ")";
    if (const ztk::auto_ptr<Mdx::IMdiShell> shell = findInterface<Mdx::IMdiShell>())
        shell->addTitlePart(300, text);
}

void DocumentManager::rebuildTitle()
{
    if (const ztk::auto_ptr<Mdx::IMdiShell> shell = findInterface<Mdx::IMdiShell>())
        shell->rebuildTitle();
}

void DocumentManager::refreshAppWindow(bool statusBar)
{
    const ztk::auto_ptr<Zfw::Mfc::IAppWnd> appWindow = findInterface<Zfw::Mfc::IAppWnd>();
    if (!appWindow)
        return;
    // The status bar is rebuilt on request, while the toolbar layout is refreshed whenever the
    // window exists.
    if (statusBar)
        appWindow->refreshStatusBarItems();
    appWindow->refreshToolBarLayout();
}

} // namespace DocKeeper
