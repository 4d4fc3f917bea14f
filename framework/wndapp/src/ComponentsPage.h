#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "Zcm/CompMgrImp.h"

namespace Zfw {
namespace Mfc {
namespace App {

// The "Components" page of the options dialog: name, description and version of every loaded
// component, in load order.
class ComponentsPage : public CPropertyPage {
public:
    explicit ComponentsPage(const ztk::auto_ptr<Zcm::CompMgrImp>& compMgr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void addColumns();
    void addComponentRows();

    CListCtrl list;
    ztk::auto_ptr<Zcm::CompMgrImp> compMgr;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
