// The grid as a whole: construction, the tree window and its hooked procedure, and the
// background read and write requests. Rows are RegistersCtrlRows.cpp, cells and sorting
// RegistersCtrlCells.cpp, editing RegistersCtrlEditing.cpp.
#include "grid/RegistersCtrl.h"

#include "ControlsIds.h"
#include "Messages.h"
#include "Zfw/Mfc/ResSwitcher.h"

#include <ztk/exception.h>
#include <ztk/single_lock.h>

namespace KavrelCtrls {

namespace {

constexpr UINT kImageBitmap = 8;
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;

} // namespace

const char* const RegistersCtrl::noRegistersText = "There are no registers in the list";
const char* const RegistersCtrl::emptyListText = "The list is empty";

// ---- SyncData ----

bool RegistersCtrl::SyncData::add(const Rows& rows)
{
    // Rows are appended even while a redraw is outstanding, so the message already posted carries
    // them too. Two batches of 50 rows added before the GUI thread gets there give true, then
    // false, and takeAll hands out all 100. A row added twice is listed twice.
    ztk::single_lock lock(m_lock, true);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    if (m_posted)
        return false;
    m_posted = true;
    return true;
}

void RegistersCtrl::SyncData::postFailed()
{
    ztk::single_lock lock(m_lock, true);
    // The rows stay queued; only the flag is lowered, so the next add returns true and its post
    // brings the stranded rows along.
    m_posted = false;
}

RegistersCtrl::Rows RegistersCtrl::SyncData::takeAll()
{
    ztk::single_lock lock(m_lock, true);
    Rows taken;
    // Taking the rows and lowering the flag happen under one lock: a row added afterwards finds
    // the flag down and gets its own post, so none is left waiting without a message.
    taken.swap(m_rows);
    m_posted = false;
    return taken;
}

void RegistersCtrl::SyncData::clear()
{
    ztk::single_lock lock(m_lock, true);
    m_rows.clear();
    m_posted = false;
}

// ---- construction ----

RegistersCtrl::RegistersCtrl() : m_taskGroup(*this)
{
    Zfw::Mfc::ResSwitcher resources;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(kImageBitmap), RT_BITMAP);
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(kImageBitmap));
    m_images.Create(kImageWidth, kImageHeight, ILC_COLORDDB | ILC_MASK, 0, 1);
    if (bitmap) {
        // White pixels become the transparent mask. The strip is cut into images by its width, 48
        // pixels giving three of 16. The list keeps its own copy, so the bitmap is deleted here;
        // without a bitmap the list stays empty.
        ImageList_AddMasked(m_images.GetSafeHandle(), bitmap, RGB(255, 255, 255));
        DeleteObject(bitmap);
    }
}

RegistersCtrl::~RegistersCtrl()
{
    CWaitCursor wait;
    m_syncData.clear();
    // The worker is stopped while the window and the members its tasks use still exist.
    m_taskGroup.stop();
    if (CWnd* tree = getTreeCtrl().getWnd(); tree && tree->GetSafeHwnd() && m_previousProc) {
        // The procedure goes back before the user data is cleared; in the other order windowProc
        // would find no control and bypass the tree's own procedure.
        SetWindowLongPtrA(tree->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        SetWindowLongPtrA(tree->GetSafeHwnd(), GWLP_USERDATA, 0);
    }
}

bool RegistersCtrl::create(CWnd* parent)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    if (!tree.create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 0, 0), parent, 1, false, nullptr))
        return false;
    HWND window = tree.getWnd()->GetSafeHwnd();
    // The pointer must be in place before the procedure is swapped, since windowProc finds its
    // control only through it.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RegistersCtrl::windowProc)));
    initialize();
    // Without OLE in this thread the window takes no drops.
    if (m_dropTarget.Register(tree.getWnd()))
        m_dropTarget.setOwner(this);
    tree.setHierarchyLines(false);
    tree.setCheckBoxes(false);
    tree.setGlobalCheckBox(false);
    tree.setMultiLineRows(false);
    tree.setHeaderContextMenu(false);
    tree.setSingleSelection(false);
    tree.setTreeLinesMode(2);
    tree.setRowExtentMode(2);
    tree.setSortOnHeaderClick(true);
    tree.setPlainHeaderCursor(false);
    tree.setImageList(&m_images);
    tree.setImages(true);
    tree.setHeaderVisible(true);
    tree.setHeaderPushButtons(false);
    if (m_groupCategories)
        getCollection().setGroupKey("Category");
    tree.reload();
    return true;
}

void RegistersCtrl::destroy()
{
    // The object must come from new, and the caller must not touch it afterwards.
    delete this;
}

bool RegistersCtrl::isValid()
{
    CWnd* tree = getTreeCtrl().getWnd();
    return tree && tree->GetSafeHwnd();
}

void RegistersCtrl::onUpdate(unsigned long long, Object)
{
    getTreeCtrl().reload();
}

bool RegistersCtrl::isShowCategories()
{
    // A single group does not count: with grouping on, one group gives false and two give true.
    return m_groupCategories && getCollection().getGroupsNum() >= 2;
}

void RegistersCtrl::setNumericBase(NumericBase base)
{
    if (base == m_numericBase)
        return;
    m_numericBase = base;
    // Before create there is no tree to reload, so the base is only stored.
    if (isValid())
        getTreeCtrl().reload();
}

void RegistersCtrl::onSelChanged()
{
    TreeCtrlBase::onSelChanged();
}

LRESULT CALLBACK RegistersCtrl::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* control = reinterpret_cast<RegistersCtrl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!control)
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == MSG_REFRESHENTRIES) {
        control->drainRefreshes();
        return 0;
    }
    if (message == MSG_ENDLABELEDIT) {
        // The message owns its heap record through wParam; taking it here frees it on every path,
        // also when the edit throws.
        std::unique_ptr<EndEditRecord> record(reinterpret_cast<EndEditRecord*>(wParam));
        if (record) {
            // An exception must not unwind out of a window procedure into the system's dispatch
            // code, so a failed edit ends here.
            try {
                control->endEditLabel(record->row, record->text, record->column);
            } catch (...) {
            }
        }
        OutputDebugStringA("RegistersCtrl (CustomProc) MSG_ENDLABELEDIT\n");
        return 0;
    }
    return CallWindowProcA(control->m_previousProc, window, message, wParam, lParam);
}

void RegistersCtrl::drainRefreshes()
{
    // A row whose value came back as it was shows the same: it is not painted again.
    for (const Row& row : m_syncData.takeAll())
        getTreeCtrl().updateEntry(Object(row), Zfw::Ctrl::UpdateWhenChanged);
}

// ---- background reads and writes ----

void RegistersCtrl::postRefreshRegisters(const Rows& rows)
{
    if (rows.empty() || !m_syncData.add(rows))
        return;
    CWnd* tree = getTreeCtrl().getWnd();
    // With no window, or when the post fails, the flag must be lowered again, or every later add
    // would return false and redraws would cease.
    if (!tree || !tree->GetSafeHwnd() || !PostMessageA(tree->GetSafeHwnd(), MSG_REFRESHENTRIES, 0, 0))
        m_syncData.postFailed();
}

IKV_ProjectPtr RegistersCtrl::projectForWorker()
{
    IKV_Project* raw = nullptr;
    getProject(&raw);
    // The false adopts the reference that getProject handed over; adding another would leak the
    // project.
    IKV_ProjectPtr project(raw, false);
    if (!project)
        throw _com_error(E_POINTER);
    return project;
}

void RegistersCtrl::readRegisters(const Rows& rows)
{
    m_taskGroup.queueRead(rows);
}

void RegistersCtrl::writeRegisters(const Rows& rows, const std::vector<unsigned long>& values)
{
    m_taskGroup.queueWrite(rows, values);
}

void RegistersCtrl::writeAndReadRegisters(const Rows& rows, const std::vector<unsigned long>& values)
{
    // Checked here as well as in queueWrite: three rows with two values would otherwise write
    // nothing yet still queue the read.
    if (rows.empty() || rows.size() != values.size())
        return;
    m_taskGroup.queueWrite(rows, values);
    Rows dependents;
    getDependents(rows, dependents);
    m_taskGroup.queueRead(dependents);
}

void RegistersCtrl::OnActiveTaskCancel()
{
    m_taskGroup.cancelAll();
}

void RegistersCtrl::OnUpdateActiveTaskCancel(CCmdUI* command)
{
    if (command)
        command->Enable(!m_taskGroup.isIdle());
}

} // namespace KavrelCtrls
