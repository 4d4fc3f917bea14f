/*
 * Lets the user choose a document type, a folder and a name, and creates the document when the
 * sheet is confirmed. OnInitDialog() fills the tree and the starting folder; later edits and
 * selections are copied into location and fileName by UpdateData(TRUE) before the OK button is
 * judged from them. OnApply() has NewPaths::documentFile() turn the input into a path and passes
 * that to the manager.
 */
#include "NewFilePage.h"

#include "../res/DocKeeperResources.h"
#include "DocumentManager.h"
#include "NewPaths.h"
#include "NewSheetTypes.h"
#include "Settings.h"
#include "SheetPage.h"
#include "Zfw/Mfc/SelectFolderDlg.h"

namespace DocKeeper {

NewFilePage::NewFilePage(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager,
                         const ztk::auto_ptr<DocumentManager>& manager, bool addToProject)
    : CPropertyPage(IDD_NEW_FILE), componentManager(componentManager), manager(manager), addToProject(addToProject)
{
}

void NewFilePage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_TYPES, types);
    DDX_Control(pDX, IDC_ADD_TO_PROJECT, addToProjectBox);
    DDX_Text(pDX, IDC_FILE_LOCATION, location);
    DDX_Text(pDX, IDC_FILE_NAME, fileName);
}

BOOL NewFilePage::OnInitDialog()
{
    // Has to come first: it runs DoDataExchange(), which attaches types and addToProjectBox to
    // their windows. The calls below need those windows.
    CPropertyPage::OnInitDialog();
    images.Create(16, 15, ILC_COLORDDB | ILC_MASK, 0, 1);
    types.SetImageList(&images, TVSIL_NORMAL);
    fillTree();
    location = initialLocation().c_str();
    const bool projectOpen = static_cast<bool>(manager->getProject());
    addToProjectBox.ShowWindow(projectOpen ? SW_SHOW : SW_HIDE);
    addToProjectBox.EnableWindow(projectOpen ? TRUE : FALSE);
    addToProjectBox.SetCheck(addToProject ? BST_CHECKED : BST_UNCHECKED);
    // Writes location to its edit box before an item is selected below. The selection triggers
    // OnTypeChanged(), which reads the boxes back and would otherwise overwrite location with an
    // empty text.
    UpdateData(FALSE);
    if (HTREEITEM first = types.GetRootItem()) {
        ::SendMessageA(types.m_hWnd, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(first));
        types.SelectItem(first);
    }
    updateOkButton();
    return TRUE;
}

ztk::string NewFilePage::initialLocation() const
{
    if (const ztk::auto_ptr<Zfw::Project> project = manager->getProject()) {
        ztk::path folder = project->getPath();
        folder.remove_file_spec();
        return folder.c_str();
    }
    // The remembered folder counts only while it still exists; -1 is the answer for a missing
    // path. Otherwise the current directory is used.
    const ztk::path stored = Settings::readString(Settings::kDefFileLocation, "");
    if (!stored.empty() && stored.getAttributes() != -1)
        return stored.c_str();
    return ztk::path(ztk::path::current_folder).c_str();
}

void NewFilePage::fillTree()
{
    const ztk::auto_ptr<Zfw::ITemplateContainer> container = SheetPage::templateContainer(*componentManager);
    if (!container)
        return;
    // Tree handles in the order of the file types. A type names its parent by index into this
    // list, so parents must come before their children: parent 0 hangs the item under the first
    // one, a negative parent puts it at the root.
    std::vector<HTREEITEM> items;
    for (const NewSheetTypes::FileType& type : NewSheetTypes::fileTypes(*container)) {
        const int image = type.icon ? images.Add(type.icon) : -1;
        HTREEITEM parent = type.parent < 0 ? TVI_ROOT : items[type.parent];
        HTREEITEM item = types.InsertItem(type.text.c_str(), image, image, parent, TVI_LAST);
        // The tree stores a bare address and holds no reference, so the object must outlive the
        // item. OnApply() reads it back as a ztk::ref_obj*.
        types.SetItemData(item, reinterpret_cast<DWORD_PTR>(type.item));
        items.push_back(item);
    }
}

void NewFilePage::updateOkButton()
{
    // Judges the member copies, not the edit boxes, so callers bring them up to date first.
    const bool ready = !location.IsEmpty() && !fileName.IsEmpty() && types.GetSelectedItem() != nullptr;
    SheetPage::enableOk(*this, ready);
}

void NewFilePage::OnTextChange()
{
    UpdateData(TRUE);
    updateOkButton();
}

void NewFilePage::OnTypeChanged(NMHDR*, LRESULT* result)
{
    UpdateData(TRUE);
    updateOkButton();
    *result = 0;
}

void NewFilePage::OnBrowse()
{
    // Fetches the typed file name too, because the UpdateData(FALSE) after the dialog writes both
    // boxes and would otherwise restore an older name.
    UpdateData(TRUE);
    Zfw::Mfc::SelectFolderDlg dialog(static_cast<const char*>(location), "", m_hWnd, true);
    if (dialog.doModal() != IDOK)
        return;
    location = dialog.getPath()->c_str();
    UpdateData(FALSE);
    updateOkButton();
}

BOOL NewFilePage::OnSetActive()
{
    UpdateData(TRUE);
    // The OK button belongs to the whole sheet, so its state may still be that of the other page.
    updateOkButton();
    return CPropertyPage::OnSetActive();
}

BOOL NewFilePage::OnApply()
{
    // The sheet can send OnApply() to both pages on OK; only the one in front may create
    // something.
    if (!SheetPage::isActive(*this))
        return CPropertyPage::OnApply();
    UpdateData(TRUE);
    const ztk::auto_ptr<Zfw::ITemplateContainer> container = SheetPage::templateContainer(*componentManager);
    HTREEITEM selected = types.GetSelectedItem();
    if (!container || !selected)
        return FALSE;
    auto* item = reinterpret_cast<ztk::ref_obj*>(types.GetItemData(selected));
    const ztk::path file = NewPaths::documentFile(static_cast<const char*>(location), static_cast<const char*>(fileName),
                                                  item, manager->getProject(), *container);
    if (file.empty())
        return FALSE;
    // FALSE keeps the sheet open, so the user can correct the input after a failure.
    if (!manager->createDocument(file.c_str(), addToProjectBox.GetCheck() == BST_CHECKED))
        return FALSE;
    // Remembered only after a successful creation, and as typed, so a relative folder stays
    // relative.
    Settings::writeString(Settings::kDefFileLocation, static_cast<const char*>(location));
    return CPropertyPage::OnApply();
}

BEGIN_MESSAGE_MAP(NewFilePage, CPropertyPage)
    ON_EN_CHANGE(IDC_FILE_NAME, OnTextChange)
    ON_EN_CHANGE(IDC_FILE_LOCATION, OnTextChange)
    ON_NOTIFY(TVN_SELCHANGED, IDC_FILE_TYPES, OnTypeChanged)
    ON_BN_CLICKED(IDC_BROWSE_LOCATION, OnBrowse)
END_MESSAGE_MAP()

} // namespace DocKeeper
