#pragma once

// What the New sheet's pages share: the template container they list, whether a page is the
// sheet's current one, and the sheet's OK button.
#include <afxwin.h>
#include <afxdlgs.h>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Interfaces.h"

namespace DocKeeper {
namespace SheetPage {

// Null when no component serves it.
ztk::auto_ptr<Zfw::ITemplateContainer> templateContainer(Zcm::CompMgrImp& components);
bool isActive(CPropertyPage& page);
void enableOk(CPropertyPage& page, bool enable);

} // namespace SheetPage
} // namespace DocKeeper
