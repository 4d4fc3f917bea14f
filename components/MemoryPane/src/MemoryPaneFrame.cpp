/*
 * Opens memory worksheets and finds the ones already open. openMemoryView compares the wanted
 * accessor's properties with those of each frame in a shared set and either activates the match or
 * hands a new document and frame to the shell. As the frame's window is created, it registers with
 * the shell project and builds the wrapped view, which it then keeps at the size of its client
 * area. Menu commands are passed on to that view for as long as its window exists.
 */
#include "MemoryPaneFrame.h"

#include "AccessorDisplayName.h"
#include "MemoryPaneIds.h"
#include "MemoryPaneResources.h"
#include "MemoryView.h"
#include "ModuleState.h"

#include "FrameCommon/Project.h"
#include "Mdx/IMdiShell.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "kcl/PropertyHelper.h"

#include <set>

namespace MemoryPane {

namespace {

constexpr UINT kWrapperId = 2028;
constexpr unsigned long kUploadOrder = 101;
constexpr unsigned long kDownloadOrder = 102;

// The set holds plain pointers and keeps no frame alive. Frames enter in openMemoryView once the
// shell has accepted them and leave in their destructor, so an entry does not outlive its frame.
std::set<MemoryPaneFrame*>& openFrames()
{
    static std::set<MemoryPaneFrame*> frames;
    return frames;
}

// Made on first use and then kept, so all worksheets share one template.
ztk::auto_ptr<MemoryPaneDocumentTempl>& memoryTemplate()
{
    static ztk::auto_ptr<MemoryPaneDocumentTempl> held;
    if (!held)
        held = new MemoryPaneDocumentTempl;
    return held;
}

// All properties of the accessor; raises _com_error.
kcl::PropertyHelper propertiesOf(IKV_MemoryAccessor* accessor)
{
    // The conversion queries the accessor for the interface and gives null when it is not
    // supported.
    const IKV_PropertiesPtr properties(accessor);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    SAFEARRAY* pairs = nullptr;
    const HRESULT hr = properties->GetProperties(&pairs);
    if (FAILED(hr))
        _com_issue_errorex(hr, properties, IID_IKV_Properties);
    kcl::PropertyHelper helper;
    // The array was handed over by GetProperties and is this function's to free, so it is
    // destroyed on the failing path as well as on the normal one.
    try {
        helper.setProperties(pairs);
    } catch (...) {
        SafeArrayDestroy(pairs);
        throw;
    }
    SafeArrayDestroy(pairs);
    return helper;
}

// The returned pointer does not own the component: holder does, and it has to live for as long as
// the pointer is used. The result is null without a component manager, or when the component does
// not implement Interface.
template <class Interface>
Interface* moduleInterface(unsigned long id, ztk::auto_ptr<Zcm::Interface>& holder)
{
    const ztk::auto_ptr<Zcm::CompMgrImp>& manager = componentManager();
    if (!manager)
        return nullptr;
    holder = manager->createInterface(id);
    return dynamic_cast<Interface*>(holder.get());
}

// Registers or unregisters the frame with the shell project; without one, or when that fails,
// the worksheet works unregistered.
void tellShellProject(MemoryPaneFrame* frame, bool registering)
{
    try {
        ztk::auto_ptr<Zcm::Interface> holder;
        auto* project = moduleInterface<FrameCommon::IProject>(FrameCommon::IProject::ID, holder);
        if (!project)
            return;
        if (registering)
            project->registerFrame(ztk::auto_ptr<ztk::ref_obj>(frame));
        else
            project->unregisterFrame(ztk::auto_ptr<ztk::ref_obj>(frame));
    } catch (...) {
    }
}

} // namespace

// ---- MemoryPaneDocumentTempl ----

MemoryPaneDocumentTempl::MemoryPaneDocumentTempl()
    : Zfw::Mfc::DocumentTemplate(new ViewCreator<MemoryPaneFrame>, true)
{
    // __ImageBase is the linker's symbol for the start of the module containing this code, so its
    // address is this module's instance handle, not the executable's.
    setDefaultProfile(new Profile("\nText File\nText File\nText Files (.txt)\n.txt\n\nText Files", nullptr,
                                  reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, ""));
}

unsigned long MemoryPaneDocumentTempl::getMenuButtonNumber()
{
    return static_cast<unsigned long>(menuButtons().size());
}

ztk::auto_ptr<Zfw::Mfc::MenuItem> MemoryPaneDocumentTempl::getMenuButton(unsigned long index)
{
    if (index >= menuButtons().size())
        return {};
    return menuButtons()[index];
}

ztk::auto_ptr<Zfw::Document> MemoryPaneDocumentTempl::createDocumentInstance(const ztk::auto_ptr<Profile>& profile)
{
    return new Doc(*this, profile);
}

// ---- MemoryPaneFrame ----

BEGIN_MESSAGE_MAP(MemoryPaneFrame, Zfw::Mfc::Worksheet)
    ON_COMMAND(MID_ACTIVE_TASK_CANCEL_CANCEL, OnCancelTasks)
    ON_UPDATE_COMMAND_UI(MID_ACTIVE_TASK_CANCEL_CANCEL, OnUpdateCancelTasks)
    ON_COMMAND(MID_MEMORY_UPLOAD, OnUpload)
    ON_UPDATE_COMMAND_UI(MID_MEMORY_UPLOAD, OnUpdateTransfer)
    ON_COMMAND(MID_MEMORY_DOWNLOAD, OnDownload)
    ON_UPDATE_COMMAND_UI(MID_MEMORY_DOWNLOAD, OnUpdateTransfer)
END_MESSAGE_MAP()

MemoryPaneFrame::MemoryPaneFrame(Zfw::Mfc::Document& document) : DocumentFrame(document) {}

MemoryPaneFrame::MemoryPaneFrame(Zfw::Mfc::Document& document, const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor)
    : DocumentFrame(document), m_accessor(accessor)
{
}

MemoryPaneFrame::~MemoryPaneFrame()
{
    // Does nothing for a frame that was never inserted, such as one the shell refused.
    openFrames().erase(this);
}

// The wrapper deletes itself along with its window, so m_wrapper may point to freed memory. The
// separately kept window handle is therefore tested first, and the wrapper is not touched when
// that window is gone.
MemoryView* MemoryPaneFrame::view() const
{
    if (!m_wrapper || !::IsWindow(m_wrapperWindow))
        return nullptr;
    return m_wrapper->getView();
}

int MemoryPaneFrame::onCreate(CREATESTRUCT* createStruct)
{
    tellShellProject(this, true);
    return DocumentFrame::onCreate(createStruct);
}

bool MemoryPaneFrame::onCreateClient(CREATESTRUCT*, CCreateContext*)
{
    // Only tests that the table entry yields an interface; the view is later given the entry
    // itself.
    const IKV_MemoryAccessorPtr registered(m_accessor.get(), false);
    if (!registered)
        return false;
    try {
        createClient();
        return true;
    } catch (...) {
        return false;
    }
}

void MemoryPaneFrame::createClient()
{
    CFrameWnd* frame = getFrame();
    if (!frame)
        _com_issue_error(E_POINTER);
    CRect client;
    frame->GetClientRect(&client);
    auto* wrapper = new KavrelCtrls::ViewWrapper_T<MemoryView>(new MemoryView);
    if (!wrapper->create(frame, client, kWrapperId)) {
        // Who deletes the wrapper depends on how far create got. Once it has a window, destroying
        // that window frees it, and a delete on top would free it twice; without a window nothing
        // else would free it.
        if (wrapper->m_hWnd)
            wrapper->DestroyWindow(); // the wrapper deletes itself and its view
        else
            delete wrapper;
        _com_issue_error(E_FAIL);
    }
    m_wrapper = wrapper;
    m_wrapperWindow = wrapper->m_hWnd;
    // A changed frame style takes effect only after SWP_FRAMECHANGED makes Windows recompute the
    // frame.
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    // Comes last because it needs the editor's window and raises when the address range cannot be
    // read; onCreateClient turns that into a refusal.
    wrapper->getView()->setMemoryAccessor(m_accessor);
}

void MemoryPaneFrame::onSize(UINT type, int cx, int cy)
{
    DocumentFrame::onSize(type, cx, cy);
    CFrameWnd* frame = getFrame();
    // Size messages can arrive before the client window exists or after it is gone.
    if (!frame || !m_wrapper || !::IsWindow(m_wrapperWindow))
        return;
    CRect client;
    frame->GetClientRect(&client);
    m_wrapper->MoveWindow(&client);
}

bool MemoryPaneFrame::onClose()
{
    // The base class decides first: a frame whose close is refused stays registered.
    const bool closing = DocumentFrame::onClose();
    if (closing)
        tellShellProject(this, false);
    return closing;
}

void MemoryPaneFrame::getMenuItemList(Zfw::Mfc::MenuItemList& list, const char* popupName)
{
    if (!popupName || moduleString(IDS_MEMORY_MENU) != popupName)
        return;
    const Zfw::Mfc::ResSwitcher resources;
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(MID_MEMORY_UPLOAD, IDS_MEMORY_UPLOAD, kUploadOrder));
    list.emplace_back(new Zfw::Mfc::MenuItem::Button(MID_MEMORY_DOWNLOAD, IDS_MEMORY_DOWNLOAD, kDownloadOrder));
}

void MemoryPaneFrame::OnCancelTasks()
{
    if (MemoryView* shown = view())
        shown->OnCancelTasks();
}

// Without a view, cmdUI is left as it came.
void MemoryPaneFrame::OnUpdateCancelTasks(CCmdUI* cmdUI)
{
    if (MemoryView* shown = view())
        shown->OnUpdateCancelTasks(cmdUI);
}

void MemoryPaneFrame::OnUpload()
{
    if (MemoryView* shown = view())
        shown->OnUpload();
}

void MemoryPaneFrame::OnDownload()
{
    if (MemoryView* shown = view())
        shown->OnDownload();
}

void MemoryPaneFrame::OnUpdateTransfer(CCmdUI* cmdUI)
{
    if (MemoryView* shown = view())
        shown->OnUpdateTransfer(cmdUI);
}

// ---- openMemoryView ----

MemoryPaneFrame* openMemoryView(const kcl::GIT_Ptr<IKV_MemoryAccessor>& accessor)
{
    try {
        ztk::auto_ptr<Zcm::Interface> holder;
        auto* shell = moduleInterface<Mdx::IMdiShell>(Mdx::IMdiShell::ID, holder);
        if (!shell)
            return nullptr;
        const IKV_MemoryAccessorPtr wanted(accessor.get(), false);
        if (!wanted)
            return nullptr;
        const kcl::PropertyHelper properties = propertiesOf(wanted);
        // A frame whose table entry no longer yields an interface is passed over. Identity rests
        // on equal properties, so two different accessor objects with the same properties share
        // one worksheet.
        for (MemoryPaneFrame* open : openFrames()) {
            const IKV_MemoryAccessorPtr shown(open->accessor().get(), false);
            if (shown && propertiesOf(shown) == properties) {
                shell->activateWorksheet(open);
                return open;
            }
        }
        const ztk::auto_ptr<Zfw::Document> document = memoryTemplate()->createDocument("");
        auto* mfcDocument = dynamic_cast<Zfw::Mfc::Document*>(document.get());
        if (!mfcDocument)
            return nullptr;
        const ztk::auto_ptr<Zfw::Mfc::Worksheet> frame(new MemoryPaneFrame(*mfcDocument, accessor));
        auto* memoryFrame = static_cast<MemoryPaneFrame*>(frame.get());
        if (!shell->openWorksheet(frame, Mdx::IMdiShell::mdiChild))
            return nullptr;
        // Inserted only now, so a frame that the shell refused is never offered for activation.
        openFrames().insert(memoryFrame);
        // The worksheet is already open at this point, so a missing display name costs only the
        // title and not the result.
        try {
            memoryFrame->setTitle(getAccessorDisplayName(wanted));
        } catch (...) {
        }
        return memoryFrame;
    } catch (...) {
        return nullptr;
    }
}

// A closed worksheet still counts until its frame object is destroyed.
size_t openMemoryFrameCount()
{
    return openFrames().size();
}

} // namespace MemoryPane
