/*
 * Gives the New sheet's pages their template container and lets them query and control the sheet
 * that is their parent window.
 */
#include "SheetPage.h"

namespace DocKeeper {
namespace SheetPage {

ztk::auto_ptr<Zfw::ITemplateContainer> templateContainer(Zcm::CompMgrImp& components)
{
    const ztk::auto_ptr<Zcm::Interface> found = components.createInterface(Zfw::ITemplateContainer::ID);
    return ztk::auto_ptr<Zfw::ITemplateContainer>(dynamic_cast<Zfw::ITemplateContainer*>(found.get()));
}

// False as well when the parent is not a property sheet.
bool isActive(CPropertyPage& page)
{
    auto* sheet = dynamic_cast<CPropertySheet*>(page.GetParent());
    return sheet && sheet->GetActivePage() == &page;
}

void enableOk(CPropertyPage& page, bool enable)
{
    // Does nothing while the page has no parent or the parent no OK button.
    if (CWnd* sheet = page.GetParent())
        if (CWnd* ok = sheet->GetDlgItem(IDOK))
            ok->EnableWindow(enable ? TRUE : FALSE);
}

} // namespace SheetPage
} // namespace DocKeeper
