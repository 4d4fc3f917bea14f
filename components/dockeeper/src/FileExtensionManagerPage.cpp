/*
 * Shows the associations as a list with check boxes on a property page. Constructing the page
 * constructs the list's controller, which reloads the manager and collects the icons; the visible
 * control follows later, from a timer. The controller answers the tree's queries straight from the
 * manager's entries, and a click changes those same entries. OnApply therefore has no states to
 * copy and just asks the manager to write them.
 */
#include "FileExtensionManagerPage.h"

#include "../res/DocKeeperResources.h"
#include "CommandIds.h"
#include "ModuleState.h"
#include "UserInterface.h"
#include "ztk/win32/registry_key.h"

namespace DocKeeper {
namespace FileAssociationManager {

namespace {

// A fully transparent icon keeps the place of an association without one.
void addIcon(CImageList& images, HICON icon)
{
    if (icon) {
        images.Add(icon);
        return;
    }
    // One bit per pixel makes 16 * 16 / 8 = 32 bytes for each mask. An AND bit of 1 keeps the
    // screen's pixel and an XOR bit of 0 leaves it unchanged, so nothing is drawn.
    BYTE andMask[16 * 16 / 8];
    BYTE xorMask[16 * 16 / 8] = {};
    memset(andMask, 0xFF, sizeof andMask);
    HICON blank = CreateIcon(nullptr, 16, 16, 1, 1, andMask, xorMask);
    images.Add(blank);
    // The image list has made its own copy, so the temporary icon can be destroyed.
    DestroyIcon(blank);
}

} // namespace

FileAssociationsList::FileAssociationsList(FileExtensionManagerPage& page, const ztk::auto_ptr<FileExtensionManager>& manager)
    : page(page), manager(manager)
{
    images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 0, 1);
    manager->reload();
    // Each entry adds one image, blank if need be. Skipping one would shift the icons of all later
    // rows, since a row's position serves as its image index.
    for (unsigned index = 0; index < manager->getAssociationsNumber(); ++index)
        addIcon(images, manager->getAssociation(index)->getIcon());
}

FileAssociationsList::~FileAssociationsList() = default;

bool FileAssociationsList::createControl(const CRect& rect)
{
    Zfw::Ctrl::TreeCtrl& tree = getTreeCtrl();
    if (!tree.createEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE, rect, &page, CommandIds::MID_EXTENSION_LIST, false,
                       nullptr))
        return false;
    tree.setHierarchyLines(false);
    tree.setCheckBoxes(true);
    tree.setImages(true);
    tree.setMultiLineRows(false);
    tree.setGridLines(false);
    tree.setTreeLinesMode(0);  // a flat list without expand buttons
    tree.setRowExtentMode(4);
    tree.setHeaderVisible(true);
    tree.setHeaderPushButtons(false);
    tree.setSortOnHeaderClick(false);  // rows stay in the manager's order
    tree.setCheckBoxSize(12, true);
    // The tree is given a pointer to the member, so the image list has to stay in place as long as
    // the tree uses it.
    tree.setImageList(&images);
    tree.reload();
    return true;
}

void FileAssociationsList::onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns)
{
    // Once the columns exist nothing is added, so a repeated query does not double them.
    if (getTreeCtrl().getColumnCount() > 0)
        return;
    const struct {
        unsigned int text;
        int width;
    } headers[] = {{IDS_COLUMN_EXTENSION, 100}, {IDS_COLUMN_DESCRIPTION, 100}, {IDS_COLUMN_ASSOCIATION, 220}};
    int id = 0;
    // The ids run 0, 1, 2 in this order, the same numbers by which onGetMainSubitemParameters
    // picks its text.
    for (const auto& header : headers)
        columns.push_back(new Zfw::Ctrl::ColumnHdr(Zfw::Ctrl::string(moduleString(header.text).c_str()), header.width, id++, false));
}

int FileAssociationsList::positionOf(const Zfw::Ctrl::Object& row) const
{
    for (unsigned index = 0; index < manager->getAssociationsNumber(); ++index)
        if (manager->getAssociation(index).get() == row.get())
            return static_cast<int>(index);
    return -1;
}

void FileAssociationsList::onGetMainEntryParameters(Zfw::Ctrl::Object row, Zfw::Ctrl::EntryQueryFlag query,
                                                    Zfw::Ctrl::MainEntryParameters& params)
{
    // Null for the root query, which carries no row; the tests below rely on that.
    auto* association = dynamic_cast<Association*>(row.get());
    if (query & Zfw::Ctrl::EntryQueryAppearance) {
        const int position = positionOf(row);
        if (position >= 0)
            params.imageWithChildren = params.imageWithoutChildren = position;
        params.hasCheckBox = true;
    }
    // An own entry is checked, a foreign one is checked and grayed, and any other is unchecked.
    if ((query & Zfw::Ctrl::EntryQueryCheck) && association)
        params.checkBoxChecked = association->isOwn() || association->isForeign();
    if ((query & Zfw::Ctrl::EntryQueryCheckGrayed) && association)
        params.checkBoxGrayed = association->isForeign();
    // The query without a row asks for the top level. Entries report no children of their own,
    // which keeps the list flat.
    if ((query & Zfw::Ctrl::EntryQueryChildren) && !row)
        for (unsigned index = 0; index < manager->getAssociationsNumber(); ++index)
            params.children.push_back(Zfw::Ctrl::Object(manager->getAssociation(index).get()));
}

void FileAssociationsList::onGetMainSubitemParameters(Zfw::Ctrl::Object row, unsigned long column,
                                                      Zfw::Ctrl::SubitemQueryFlag query,
                                                      Zfw::Ctrl::MainSubitemParameters& params)
{
    auto* association = dynamic_cast<Association*>(row.get());
    if (!(query & Zfw::Ctrl::SubitemQueryText) || !association)
        return;
    ztk::string text;
    if (column == 0)
        text = association->getExtension();
    else if (column == 1)
        text = association->getDescription();
    else if (column == 2 && association->isForeign())
        text = association->getForeignProgId();
    params.text = Zfw::Ctrl::string(text.c_str());
}

void FileAssociationsList::onCheckBoxClicked(Zfw::Ctrl::Object row)
{
    // Changes the manager's own entry at once; applyAssociations acts on the new state when the
    // page is applied.
    if (auto* association = dynamic_cast<Association*>(row.get()))
        association->cycleState();
    getTreeCtrl().updateEntry(row, 0);
    page.SetModified(TRUE);
}

FileExtensionManagerPage::FileExtensionManagerPage(const ztk::auto_ptr<FileExtensionManager>& manager)
    : CPropertyPage(IDD_FILE_ASSOCIATIONS), manager(manager), list(new FileAssociationsList(*this, manager)),
      checkAtStart(manager->getCheckAtStart() ? 1 : 0)
{
}

FileExtensionManagerPage::~FileExtensionManagerPage() = default;

void FileExtensionManagerPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // The placeholder control marks where the list will go.
    DDX_Control(pDX, IDC_LIST_PLACE, placeholder);
    DDX_Check(pDX, IDC_VERIFY_AT_START, checkAtStart);
}

BOOL FileExtensionManagerPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The timer message is handled once the message loop runs again, after this function has
    // returned.
    SetTimer(0, 0, nullptr);
    return TRUE;
}

// The list is made once the page has its place on the screen.
void FileExtensionManagerPage::OnTimer(UINT_PTR id)
{
    // Makes the timer fire once; otherwise each further tick would try to create the control
    // again.
    KillTimer(id);
    CRect place;
    placeholder.GetWindowRect(&place);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    ScreenToClient(&place);
    list->createControl(place);
}

void FileExtensionManagerPage::OnVerifyClicked()
{
    UpdateData(TRUE);
    // This choice is stored on the click itself, unlike the associations, which wait for OnApply.
    manager->setCheckAtStart(checkAtStart != 0);
    SetModified(TRUE);
}

BOOL FileExtensionManagerPage::OnApply()
{
    try {
        manager->applyAssociations();
    } catch (const ztk::win32::registry_key::registry_error& error) {
        UserInterface::current()->message(error.get_message(), Box::kOK);
    }
    return TRUE;
}

BEGIN_MESSAGE_MAP(FileExtensionManagerPage, CPropertyPage)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_VERIFY_AT_START, OnVerifyClicked)
END_MESSAGE_MAP()

FileExtensionManagerSheet::FileExtensionManagerSheet(const ztk::auto_ptr<FileExtensionManager>& manager, CWnd* parent)
    : CPropertySheet(IDS_SETTINGS_SHEET, parent, 0), page(manager)
{
    // The sheet keeps a pointer to the page, which as a member lives as long as the sheet does.
    AddPage(&page);
}

} // namespace FileAssociationManager
} // namespace DocKeeper
