#pragma once

#include <afxdlgs.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The options dialog: the pages every component offers through interface 581, in load order
// (the application's "Components" page first). It deletes the pages.
class ZFWMFCWNDAPP_API SettingsDlg : public CPropertySheet {
public:
    explicit SettingsDlg(const ztk::auto_ptr<Zcm::CompMgrImp>& compMgr);
    ~SettingsDlg() override;

    SettingsDlg(const SettingsDlg&) = delete;
    SettingsDlg& operator=(const SettingsDlg&) = delete;

    size_t getPageCount() const { return pages.size(); }

private:
    void collectPages(Zcm::CompMgrImp& compMgr);

    std::vector<CPropertyPage*> pages;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
