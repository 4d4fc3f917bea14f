/*
 * Runs the toolbar customisation property sheet and keeps the toolbar managers behind its pages in
 * config mode for as long as the modal loop lasts. DoModal takes the managers from the pages
 * already added, so pages must be added and given their manager before it is called.
 */
#include <stingray/ToolBarSheet.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(SECToolBarSheet, CPropertySheet)

SECToolBarSheet::SECToolBarSheet(LPCSTR pszCaption, CWnd* pParentWnd) : CPropertySheet(pszCaption, pParentWnd)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

SECToolBarSheet::SECToolBarSheet(UINT nIDCaption, CWnd* pParentWnd) : CPropertySheet(nIDCaption, pParentWnd)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

std::vector<SECToolBarManager*> SECToolBarSheet::managers() const
{
    std::vector<SECToolBarManager*> found;
    for (CPropertyPage* page : m_pages)
    {
        SECToolBarManager* manager = nullptr;
        if (auto* bars = dynamic_cast<SECToolBarsPage*>(page))
            manager = bars->GetManager();
        else if (auto* commands = dynamic_cast<SECToolBarCmdPage*>(page))
            manager = commands->GetManager();
        // Several pages may share one manager. It is listed once, so config mode is switched on
        // once and off once for it; a page without a manager adds nothing.
        if (manager && std::find(found.begin(), found.end(), manager) == found.end())
            found.push_back(manager);
    }
    return found;
}

INT_PTR SECToolBarSheet::DoModal()
{
    // Customise mode only while the sheet runs, whatever way it ends.
    struct ConfigMode
    {
        std::vector<SECToolBarManager*> managers;
        explicit ConfigMode(std::vector<SECToolBarManager*> all) : managers(std::move(all))
        {
            for (SECToolBarManager* manager : managers)
                manager->EnableConfigMode(TRUE);
        }
        ~ConfigMode()
        {
            for (SECToolBarManager* manager : managers)
                manager->EnableConfigMode(FALSE);
        }
    } configMode(managers());
    return CPropertySheet::DoModal();
}
