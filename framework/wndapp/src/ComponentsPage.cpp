/*
 * Fills a list control with one row for each component that describes itself. When the dialog
 * opens, OnInitDialog attaches the control, adds the columns and then the rows, which it reads
 * from the component manager.
 */
#include "ComponentsPage.h"

#include "OwnString.h"
#include "Resource.h"
#include "Zcm/Interfaces.h"

namespace Zfw {
namespace Mfc {
namespace App {

BEGIN_MESSAGE_MAP(ComponentsPage, CPropertyPage)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_COMPONENTS_LIST, OnItemChanged)
END_MESSAGE_MAP()

ComponentsPage::ComponentsPage(const ztk::auto_ptr<Zcm::CompMgrImp>& compMgr)
    : CPropertyPage(IDD_COMPONENTS_PAGE), compMgr(compMgr)
{
}

void ComponentsPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMPONENTS_LIST, list);
}

BOOL ComponentsPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds list to the control; before it, list has no
    // window and the calls below would fail.
    CPropertyPage::OnInitDialog();
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    addColumns();
    addComponentRows();
    return TRUE;
}

void ComponentsPage::addColumns()
{
    list.InsertColumn(0, ownString(IDS_NAME_COLUMN), LVCFMT_LEFT, 150);
    list.InsertColumn(1, ownString(IDS_DESCRIPTION_COLUMN), LVCFMT_LEFT, 200);
    list.InsertColumn(2, ownString(IDS_VERSION_COLUMN), LVCFMT_LEFT, 80);
}

void ComponentsPage::addComponentRows()
{
    if (!compMgr)
        return;
    for (unsigned long i = 0; i < compMgr->getComponentsNumber(); ++i) {
        const ztk::auto_ptr<Zcm::Interface> found = compMgr->getClassFactory(i)->createInterface(Zcm::IComponentInfo::ID);
        // The cast gives null for a component without this interface, which then gets no row.
        auto* info = dynamic_cast<Zcm::IComponentInfo*>(found.get());
        if (!info)
            continue;
        const Zcm::Version version = info->getVersion();
        CString versionText;
        versionText.Format("%d.%d.%d.%d", version.getMajor(), version.getMinor(), version.getRelease(), version.getBuild());
        // The texts go into the row InsertItem reports, which need not be the last one if the
        // control sorts. Null names are shown as empty text.
        const int row = list.InsertItem(list.GetItemCount(), info->getName() ? info->getName() : "");
        list.SetItemText(row, 1, info->getDescription() ? info->getDescription() : "");
        list.SetItemText(row, 2, versionText);
    }
}

void ComponentsPage::OnItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
