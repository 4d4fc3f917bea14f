/*
 * Shows a component's console as a worksheet and keeps track of the consoles that viewConsole
 * opened. viewConsole first looks for an open console of the same component object; failing that,
 * it creates a document and a frame, has the shell open the worksheet, and then records and titles
 * it. The frame hosts the view in a wrapper, which is created in onCreateClient, so the methods
 * that use the view or wrapper must cope with its absence before that.
 */
#include "TerminalFrame.h"

#include "ConsoleMenus.h"
#include "ConsoleWindows.h"
#include "CoreRepository.h"
#include "ModuleState.h"
#include "TerminalDocumentTempl.h"

#include "FrameCommon/Event.h"
#include "FrameCommon/Project.h"
#include "Mdx/IMdiShell.h"
#include "Zfw/Mfc/WrappedViewFrame.h"

#include <set>

namespace Console {

namespace {

std::set<TerminalFrame*>& openConsoles()
{
    // Plain pointers that keep no frame alive; they stay valid because the frame's destructor
    // removes its own entry.
    static std::set<TerminalFrame*> frames;
    return frames;
}

template <class Wanted>
ztk::auto_ptr<Wanted> moduleInterface(unsigned long id)
{
    if (!componentManager())
        return {};
    // Holds the object until the result has its own reference; an object of another type gives an
    // empty result.
    const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(id);
    return ztk::auto_ptr<Wanted>(dynamic_cast<Wanted*>(found.get()));
}

// The object's identity in this apartment (proxies of one core object share it).
FrameCommon::UnknownPtr identityOf(const kcl::GIT_Ptr<IKV_ElectronicComponent>& component)
{
    // `false` adopts the reference from get() without adding one. Converting to IUnknown matters
    // because COM guarantees equal pointers for one object only on that interface.
    const IKV_ElectronicComponentPtr pointer(component.get(), false);
    return pointer ? FrameCommon::UnknownPtr(pointer) : nullptr;
}

// "<Name> - Command Console" when the component has a "Name"; its project gets a name too.
void setConsoleTitleFromComponent(TerminalFrame& frame, const IKV_ElectronicComponentPtr& component)
{
    try {
        const _bstr_t name = TerminalData::readProperty(IKV_PropertiesPtr(component), L"Name");
        if (name.length() == 0)
            return;
        IKV_ProjectPtr project;
        const IKV_ProjectObjectPtr projectObject(component);
        // projectName is called for its effect: an unnamed project has its generated name from
        // here on. If it raises, the title is not set either.
        if (projectObject && SUCCEEDED(projectObject->get_Project(&project)) && project)
            TerminalData::projectName(project);
        frame.setTitle(ztk::string(ansiText(name).c_str()) + " - Command Console");
    } catch (...) {
        // The console keeps the title its view gave it.
    }
}

} // namespace

TerminalFrame::TerminalFrame(Zfw::Mfc::Document& document, const kcl::GIT_Ptr<IKV_ElectronicComponent>& component)
    : DocumentFrame(document), m_component(component)
{
}

TerminalFrame::TerminalFrame(Zfw::Mfc::Document& document) : DocumentFrame(document) {}

TerminalFrame::~TerminalFrame()
{
    // Erasing does nothing for frames that were never recorded, such as those of the view factory.
    openConsoles().erase(this);
}

void TerminalFrame::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    TerminalCtrlView* console = view();
    if (!console || !popupName)
        return;
    consoleMenuItems(console->terminalData(), getCoreRepository(), popupName, list);
}

int TerminalFrame::onCreate(CREATESTRUCT* createStruct)
{
    try {
        if (const auto project = moduleInterface<FrameCommon::IProject>(FrameCommon::IProject::ID))
            project->registerFrame(ztk::auto_ptr<ztk::ref_obj>(this));
    } catch (...) {
        // The frame opens without the shell's close walk.
    }
    return Zfw::Mfc::Worksheet::onCreate(createStruct);
}

BOOL TerminalFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (Zfw::Mfc::wrapperTakesCommand(m_viewWrapper, id, code, extra, handlerInfo))
        return TRUE;
    return Zfw::Mfc::DocumentFrame::OnCmdMsg(id, code, extra, handlerInfo);
}

bool TerminalFrame::onCreateClient(CREATESTRUCT*, CCreateContext*)
{
    CFrameWnd* frame = getFrame();
    if (!frame)
        return false;
    CRect client;
    frame->GetClientRect(&client);
    m_viewWrapper = new ViewWrapper(new TerminalCtrlView);
    m_viewWrapper->create(frame, client, kWrapperId);
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    // A frame from the view factory has no component, so the view is then attached to a null
    // pointer.
    if (TerminalCtrlView* console = view()) {
        console->setWorksheet(this);
        console->attachComponent(IKV_ElectronicComponentPtr(m_component.get(), false));
    }
    return true;
}

void TerminalFrame::onSize(UINT type, int cx, int cy)
{
    Zfw::Mfc::Worksheet::onSize(type, cx, cy);
    CFrameWnd* frame = getFrame();
    // Sizing can come before the wrapper or its window exists; there is nothing to move then.
    if (!frame || !m_viewWrapper || !m_viewWrapper->GetSafeHwnd())
        return;
    CRect client;
    frame->GetClientRect(&client);
    m_viewWrapper->MoveWindow(&client, TRUE);
}

bool TerminalFrame::onClose()
{
    const bool closing = DocumentFrame::onClose();
    // The base class decides first: a refused close leaves the frame registered with the shell's
    // project.
    if (closing) {
        try {
            if (const auto project = moduleInterface<FrameCommon::IProject>(FrameCommon::IProject::ID))
                project->unregisterFrame(ztk::auto_ptr<ztk::ref_obj>(this));
        } catch (...) {
            // Closing goes on.
        }
    }
    return closing;
}

void TerminalFrame::onUpdate(unsigned long, ztk::ref_obj*)
{
    // A console shows no document content.
}

ztk::auto_ptr<TerminalFrame> viewConsole(const kcl::GIT_Ptr<IKV_ElectronicComponent>& component)
{
    try {
        const auto shell = moduleInterface<Mdx::IMdiShell>(Mdx::IMdiShell::ID);
        if (!shell)
            return {};
        const FrameCommon::UnknownPtr wanted = identityOf(component);
        // An empty identity would compare equal to any other empty one and could activate an
        // unrelated console.
        if (!wanted)
            return {};
        for (TerminalFrame* open : openConsoles()) {
            // Compared by object and not by name, so two components with the same name get a
            // console each.
            if (identityOf(open->component()) == wanted) {
                shell->activateWorksheet(open);
                return ztk::auto_ptr<TerminalFrame>(open);
            }
        }
        TerminalDocumentTempl& documents = consoleTemplate();
        const ztk::auto_ptr<Zfw::Document> document = documents.createDocument("");
        auto* mfcDocument = dynamic_cast<Zfw::Mfc::Document*>(document.get());
        if (!mfcDocument)
            return {};
        ztk::auto_ptr<TerminalFrame> frame(new TerminalFrame(*mfcDocument, component));
        if (!shell->openWorksheet(ztk::auto_ptr<Zfw::Mfc::Worksheet>(frame.get()), Mdx::IMdiShell::mdiChild)) {
            // The document was created for this frame alone and is closed when the shell does not
            // open the worksheet.
            document->close();
            return {};
        }
        // Recorded only once the worksheet is open, so a failed attempt is neither found by a
        // later call nor counted.
        openConsoles().insert(frame.get());
        setConsoleTitleFromComponent(*frame, IKV_ElectronicComponentPtr(component.get(), false));
        return frame;
    } catch (...) {
        return {};
    }
}

size_t openConsoleCount()
{
    return openConsoles().size();
}

void installConsoleWindows()
{
    ConsoleWindows& windows = consoleWindows();
    windows.open = [](const kcl::GIT_Ptr<IKV_ElectronicComponent>& component) { viewConsole(component); };
    // Tests the type and not the set, so it also accepts frames of the view factory, which
    // openConsoleCount leaves out.
    windows.isConsole = [](Zfw::Mfc::Worksheet& worksheet) { return dynamic_cast<TerminalFrame*>(&worksheet) != nullptr; };
}

} // namespace Console
