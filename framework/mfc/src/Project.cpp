/*
 * Joins the framework's project, view and frame classes to MFC's command routing. The frame claims
 * the New Window command with an empty handler and keeps its menu entry disabled, so the command
 * does nothing there.
 */
#include "Zfw/Mfc/Project.h"

#include "Zfw/Mfc/ProjectTemplate.h"

namespace Zfw {
namespace Mfc {

namespace {
// Must equal MFC's own command id, or the two map entries below catch nothing.
constexpr UINT kMfcWindowNew = 57648;
} // namespace

BEGIN_MESSAGE_MAP(Project, CCmdTarget)
END_MESSAGE_MAP()

Project::Project(ProjectTemplate& projectTemplate) : CCmdTarget(), Zfw::Project(projectTemplate) {}

Project::~Project() = default;

ProjectView::ProjectView(Project& project) : Zfw::ProjectView(project) {}

ProjectView::~ProjectView() = default;

IMPLEMENT_DYNAMIC(ProjectFrame, Worksheet)

BEGIN_MESSAGE_MAP(ProjectFrame, Worksheet)
    ON_COMMAND(kMfcWindowNew, OnWindowNew)
    ON_UPDATE_COMMAND_UI(kMfcWindowNew, OnUpdateWindowNew)
END_MESSAGE_MAP()

ProjectFrame::ProjectFrame(Project& project) : ProjectView(project) {}

ProjectFrame::~ProjectFrame() = default;

bool ProjectFrame::close() { return closeFrameWindow(); }

void ProjectFrame::OnWindowNew() {}

// MFC enables a command as soon as it finds a handler, so without this the empty one would look
// usable.
void ProjectFrame::OnUpdateWindowNew(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }

} // namespace Mfc
} // namespace Zfw
