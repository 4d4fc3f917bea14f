/*
 * Builds the options dialog from pages that the components supply. The constructor collects the
 * pages in component order and adds them to the sheet, and the destructor deletes them.
 */
#include "Zfw/Mfc/App/SettingsDlg.h"

#include "OwnString.h"
#include "Resource.h"
#include "Zfw/Mfc/Interfaces.h"

namespace Zfw {
namespace Mfc {
namespace App {

SettingsDlg::SettingsDlg(const ztk::auto_ptr<Zcm::CompMgrImp>& compMgr) : CPropertySheet(ownString(IDS_SETTINGS_CAPTION))
{
    if (compMgr)
        collectPages(*compMgr);
    for (CPropertyPage* page : pages)
        AddPage(page);
}

SettingsDlg::~SettingsDlg()
{
    // AddPage only stores the pointer and MFC does not delete the page, so the sheet object has
    // to. Components must therefore create each page with new and keep no claim to it.
    for (CPropertyPage* page : pages)
        delete page;
}

void SettingsDlg::collectPages(Zcm::CompMgrImp& compMgr)
{
    for (unsigned long i = 0; i < compMgr.getComponentsNumber(); ++i) {
        const ztk::auto_ptr<Zcm::Interface> found = compMgr.getClassFactory(i)->createInterface(IComponentConf::ID);
        auto* conf = dynamic_cast<IComponentConf*>(found.get());
        if (!conf)
            continue;
        const unsigned long count = conf->getPagesNumber();
        for (unsigned long j = 0; j < count; ++j) {
            // A null page is left out, so a component may decline an index it counted.
            if (CPropertyPage* page = conf->createPage(j))
                pages.push_back(page);
        }
    }
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
