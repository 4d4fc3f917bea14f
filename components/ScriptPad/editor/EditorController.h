// The editors' controller: the find/replace dialog's find text also becomes the shared search
// text of the search manager (0x9437AB0), when a component serves one.
#pragma once

#include <secedit.h>

#include "Zcm/CompMgrImp.h"

namespace EditPanes {

class EditorController : public SECEditController {
public:
    explicit EditorController(const ztk::auto_ptr<Zcm::CompMgrImp>& manager);
    void SECEditFindReplaceNotifyMsg(SECEditFindReplaceDlg* pDialog) override;

private:
    ztk::auto_ptr<Zcm::CompMgrImp> m_manager;
};

} // namespace EditPanes
