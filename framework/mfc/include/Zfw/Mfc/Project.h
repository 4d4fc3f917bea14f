#pragma once

#include <afxwin.h>

#include "Zfw/Mfc/Worksheet.h"
#include "Zfw/Mfc/ZfwMfcExport.h"
#include "Zfw/Project.h"

namespace Zfw {
namespace Mfc {

class ProjectTemplate;

// A framework project that takes part in MFC command routing.
class ZFWMFC_API Project : public CCmdTarget, public Zfw::Project {
public:
    explicit Project(ProjectTemplate& projectTemplate);
    ~Project() override;

protected:
    DECLARE_MESSAGE_MAP()
};

class ZFWMFC_API ProjectView : public Zfw::ProjectView {
public:
    explicit ProjectView(Project& project);
    ~ProjectView() override;
};

// The worksheet that shows a project; a project has one, so it offers no new window.
class ZFWMFC_API ProjectFrame : public Worksheet, public ProjectView {
    DECLARE_DYNAMIC(ProjectFrame)
public:
    explicit ProjectFrame(Project& project);
    ~ProjectFrame() override;

    // True when the window is gone afterwards.
    bool close() override;

protected:
    afx_msg void OnWindowNew();
    afx_msg void OnUpdateWindowNew(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()
};

} // namespace Mfc
} // namespace Zfw
