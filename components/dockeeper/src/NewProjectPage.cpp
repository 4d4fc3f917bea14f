/*
 * Fills the page from two stored folders and the registered project templates, refreshes its
 * controls as the user edits, and creates the project when the sheet is applied. fillList puts a
 * row's template into the item data and its profile name into profileNames at the row's index, so
 * list and vector have to be rebuilt together. The row at the list's selection mark counts as the
 * chosen one for updateControls, OnBrowseImport and OnApply. The edit, selection and import check
 * handlers go through updateControls, which works everything out again from the controls instead
 * of tracking single changes.
 */
#include "NewProjectPage.h"

#include "../res/DocKeeperResources.h"
#include "DocumentManager.h"
#include "NewPaths.h"
#include "NewSheetTypes.h"
#include "Settings.h"
#include "SheetPage.h"
#include "Zfw/Mfc/FileOpenSaveDlgEx.h"
#include "Zfw/Mfc/SelectFolderDlg.h"

namespace DocKeeper {

namespace {

ztk::string textOf(CWnd* page, int id)
{
    CString text;
    page->GetDlgItemText(id, text);
    return static_cast<const char*>(text);
}

} // namespace

// regularOnly is kept as 0 or 1 in an int because DDX_Check exchanges a button state, not a bool.
NewProjectPage::NewProjectPage(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager,
                               const ztk::auto_ptr<DocumentManager>& manager, bool regularOnly)
    : CPropertyPage(IDD_NEW_PROJECT), componentManager(componentManager), manager(manager), regularOnly(regularOnly ? 1 : 0)
{
}

void NewProjectPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROJECT_TYPES, types);
    DDX_Check(pDX, IDC_REGULAR_PROJECTS, regularOnly);
}

// A stored folder is used as long as it can still be found; an empty setting or a path without
// readable attributes gives the current folder instead.
ztk::string NewProjectPage::existingOrCurrent(const ztk::string& stored)
{
    const ztk::path path(stored);
    if (!path.empty() && path.getAttributes() != -1)
        return stored;
    return ztk::path(ztk::path::current_folder).c_str();
}

BOOL NewProjectPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches types to its control; makeImages and
    // fillList need that window.
    CPropertyPage::OnInitDialog();
    makeImages();
    fillList();
    SetDlgItemText(IDC_PROJECT_LOCATION, existingOrCurrent(Settings::readString(Settings::kDefProjectLocation, "")).c_str());
    SetDlgItemText(IDC_IMPORT_PATH, existingOrCurrent(Settings::readString(Settings::kDefImportLocation, "")).c_str());
    CheckDlgButton(IDC_IMPORT_CHECK, BST_UNCHECKED);
    for (int id : {IDC_IMPORT_CHECK, IDC_IMPORT_PATH, IDC_BROWSE_IMPORT})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    if (types.GetItemCount() > 0) {
        // The chosen row is read from the selection mark, not from the selected state, so the
        // first row gets both.
        types.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ::SendMessageA(types.m_hWnd, LVM_SETSELECTIONMARK, 0, 0);
    }
    updateControls();
    return TRUE;
}

void NewProjectPage::makeImages()
{
    // This also runs before a refill: dropping the old images makes the indexes that Add returns
    // start from 0 again.
    images.DeleteImageList();
    images.Create(16, 15, ILC_COLORDDB | ILC_MASK, 0, 1);
    types.SetImageList(&images, LVSIL_SMALL);
}

void NewProjectPage::fillList()
{
    profileNames.clear();
    const ztk::auto_ptr<Zfw::ITemplateContainer> container = SheetPage::templateContainer(*componentManager);
    if (!container)
        return;
    const Zfw::ProjectTemplate* imaged = nullptr;
    // Carried from row to row: three profiles of one template add one image and share its index. A
    // template without an icon sets it back to -1, and its rows get no image.
    int image = -1;
    for (const NewSheetTypes::ProjectType& type : NewSheetTypes::projectTypes(*container, regularOnly != 0)) {
        if (type.projectTemplate != imaged) {  // one image for a template's rows
            imaged = type.projectTemplate;
            const HICON icon = imaged->getIcon();
            image = icon ? images.Add(icon) : -1;
        }
        const int row = types.InsertItem(types.GetItemCount(), type.text.c_str(), -1);
        // The item data is a bare pointer that owns nothing, so the template has to outlive its
        // row.
        types.SetItemData(row, reinterpret_cast<DWORD_PTR>(type.projectTemplate));
        if (image >= 0) {
            LVITEMA item{};
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            item.iImage = image;
            types.SetItem(&item);
        }
        // Rows are inserted at the end, so the name lands at its row's index, where OnApply looks
        // it up.
        profileNames.push_back(type.profileName);
    }
}

int NewProjectPage::selectionMark() const
{
    return static_cast<int>(::SendMessageA(types.m_hWnd, LVM_GETSELECTIONMARK, 0, 0));
}

Zfw::ProjectTemplate* NewProjectPage::selectedTemplate() const
{
    const int row = selectionMark();
    return row < 0 ? nullptr : reinterpret_cast<Zfw::ProjectTemplate*>(types.GetItemData(row));
}

void NewProjectPage::updateControls()
{
    const bool importChecked = IsDlgButtonChecked(IDC_IMPORT_CHECK) == BST_CHECKED;
    const bool selected = types.GetSelectedCount() > 0;
    // The import path counts only while its box is ticked; otherwise a location, a name and a
    // selected row are enough.
    const bool ready = !textOf(this, IDC_PROJECT_LOCATION).empty() && !textOf(this, IDC_PROJECT_NAME).empty() &&
                       selected && (!importChecked || !textOf(this, IDC_IMPORT_PATH).empty());
    SheetPage::enableOk(*this, ready);
    GetDlgItem(IDC_IMPORT_PATH)->EnableWindow(importChecked ? TRUE : FALSE);
    GetDlgItem(IDC_BROWSE_IMPORT)->EnableWindow(importChecked ? TRUE : FALSE);
    // The template decides whether the import controls are visible, the tick whether the path and
    // its button are enabled.
    const Zfw::ProjectTemplate* chosen = selectedTemplate();
    const int show = chosen && chosen->getNumberOfImportExtensions() > 0 ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_IMPORT_CHECK, IDC_IMPORT_PATH, IDC_BROWSE_IMPORT})
        GetDlgItem(id)->ShowWindow(show);
}

void NewProjectPage::OnTypeChanged(NMHDR*, LRESULT* result)
{
    updateControls();
    *result = 0;
}

void NewProjectPage::OnNameChange()
{
    const ztk::string name = textOf(this, IDC_PROJECT_NAME);
    // Needs the name before this edit as well as the new one, so previousName may change only
    // afterwards. Setting the text also raises EN_CHANGE for the location, which runs
    // updateControls once more.
    SetDlgItemText(IDC_PROJECT_LOCATION,
                   NewPaths::trackedLocation(textOf(this, IDC_PROJECT_LOCATION), previousName, name).c_str());
    previousName = name;
    updateControls();
}

void NewProjectPage::OnControlChange()
{
    updateControls();
}

void NewProjectPage::OnBrowseLocation()
{
    Zfw::Mfc::SelectFolderDlg dialog(NewPaths::existingFolder(textOf(this, IDC_PROJECT_LOCATION)), "", m_hWnd, true);
    // The new text raises EN_CHANGE, so OnControlChange refreshes the OK button without a call
    // here. Cancelling leaves the location as it was.
    if (dialog.doModal() == IDOK)
        SetDlgItemText(IDC_PROJECT_LOCATION, dialog.getPath()->c_str());
}

void NewProjectPage::OnBrowseImport()
{
    Zfw::Mfc::FileOpenSaveDlgEx dialog(AfxGetMainWnd(), Zfw::Mfc::FileOpenSaveDlgEx::Open,
                                       OFN_ENABLESIZING | OFN_HIDEREADONLY, "", "", true);
    if (const Zfw::ProjectTemplate* chosen = selectedTemplate(); chosen && chosen->getNumberOfImportExtensions() > 0) {
        ztk::string pattern;
        // Joins the extensions into one filter: .aa and .bb give "*.aa;*.bb".
        for (unsigned long index = 0; index < chosen->getNumberOfImportExtensions(); ++index)
            pattern += (index ? ";*" : "*") + chosen->getImportExtension(index);
        dialog.addFilter(pattern, "Supported projects (" + pattern + ")");
    }
    if (dialog.doModal() && dialog.getSelectedCount() == 1)
        SetDlgItemText(IDC_IMPORT_PATH, dialog.getSelectedPath(0).c_str());
}

void NewProjectPage::OnRegularOnly()
{
    // Brings the box's new state into regularOnly, which fillList reads; without it the old choice
    // would be listed again.
    UpdateData(TRUE);
    types.DeleteAllItems();
    makeImages();
    fillList();
}

BOOL NewProjectPage::OnSetActive()
{
    // The OK button belongs to the sheet and is shared with its other pages, so this page sets it
    // again when it comes to the front.
    updateControls();
    return CPropertyPage::OnSetActive();
}

BOOL NewProjectPage::OnApply()
{
    // The sheet applies every page that has been created, so a page in the background must not
    // create a project of its own.
    if (!SheetPage::isActive(*this))
        return CPropertyPage::OnApply();
    CWnd* sheet = GetParent();
    Zfw::ProjectTemplate* chosen = selectedTemplate();
    if (!chosen)
        return FALSE;
    const ztk::path file = NewPaths::projectFile(textOf(this, IDC_PROJECT_LOCATION), textOf(this, IDC_PROJECT_NAME),
                                                 chosen->getDocString(4));
    if (file.empty())
        return FALSE;
    ztk::path importPath;
    // Without the tick importPath stays empty and is passed on like that. A failed check puts the
    // focus on the path and returns FALSE, which keeps the sheet open.
    if (IsDlgButtonChecked(IDC_IMPORT_CHECK) == BST_CHECKED &&
        !NewPaths::checkImportFile(*chosen, textOf(this, IDC_IMPORT_PATH), importPath)) {
        GetDlgItem(IDC_IMPORT_PATH)->SetFocus();
        return FALSE;
    }
    CRect placed;
    sheet->GetWindowRect(&placed);
    // Moves the sheet 10000 pixels down, out of view, while the project is created; the window has
    // to survive because a failure brings it back to the saved position.
    sheet->SetWindowPos(nullptr, placed.left, placed.top + 10000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int row = selectionMark();
    const ztk::string profileName = row >= 0 && row < static_cast<int>(profileNames.size()) ? profileNames[row] : "";
    if (!manager->createProject(file.c_str(), importPath.c_str(), profileName.c_str())) {
        sheet->SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return FALSE;
    }
    // Removes the file name, then the folder around it: C:\\work\\Demo\\Demo.aa is stored as
    // C:\\work, so the next project starts beside this one and not inside it.
    ztk::path projectLocation = file;
    projectLocation.remove_file_spec();
    projectLocation.remove_file_spec();
    Settings::writeString(Settings::kDefProjectLocation, projectLocation.c_str());
    Settings::writeString(Settings::kDefImportLocation, importPath.c_str());
    return CPropertyPage::OnApply();
}

BEGIN_MESSAGE_MAP(NewProjectPage, CPropertyPage)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROJECT_TYPES, OnTypeChanged)
    ON_EN_CHANGE(IDC_PROJECT_NAME, OnNameChange)
    ON_EN_CHANGE(IDC_PROJECT_LOCATION, OnControlChange)
    ON_EN_CHANGE(IDC_IMPORT_PATH, OnControlChange)
    ON_BN_CLICKED(IDC_IMPORT_CHECK, OnControlChange)
    ON_BN_CLICKED(IDC_BROWSE_LOCATION, OnBrowseLocation)
    ON_BN_CLICKED(IDC_BROWSE_IMPORT, OnBrowseImport)
    ON_BN_CLICKED(IDC_REGULAR_PROJECTS, OnRegularOnly)
END_MESSAGE_MAP()

} // namespace DocKeeper
