#pragma once

// The New sheet behind File > New and Project > Add To Project > New: the File page, and the
// Project page when project types exist and no document is being added to the project.
#include "NewFilePage.h"
#include "NewProjectPage.h"

namespace DocKeeper {

class NewDocumentSheet : public CPropertySheet {
public:
    NewDocumentSheet(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager, const ztk::auto_ptr<DocumentManager>& manager,
                     bool addToProject, CWnd* parent);

    // Modal, without an Apply button; what it did shows in the document manager.
    void run();

private:
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager;
    ztk::auto_ptr<DocumentManager> manager;
    NewFilePage filePage;
    NewProjectPage projectPage;
};

} // namespace DocKeeper
