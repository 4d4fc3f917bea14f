/*
 * Lets the user edit the logger's settings and applies them after OK. The dialog works on its own
 * copy of the component map, so nothing reaches the logger before it is confirmed.
 */
#include "LogSetup.h"

#include "CommonControls.h"
#include "HelperExceptions.h"
#include "LogSetupDlg.h"

#include <KavrelUtil/Components.h>
#include <KavrelUtil/Properties.h>

namespace CKavrel {
namespace {

// The captured components, and every other chip of the project, not ticked.
LogSetupDlg::Components dialogComponents(PrintLoggerImp& logger, const IKV_ProjectPtr& project)
{
    LogSetupDlg::Components components = logger.componentCaptureStates();
    std::vector<IKV_ElectronicComponentPtr> all;
    KavrelUtil::GetAllElectronicComponents(project, all);
    for (const IKV_ElectronicComponentPtr& component : all) {
        if (KavrelUtil::IsPcComponent(component))
            continue;
        const _bstr_t name = KavrelUtil::GetProperty(IKV_PropertiesPtr(component), L"Name", L"");
        // emplace leaves an existing key alone, so a component that is already captured keeps its
        // tick.
        components.emplace(name.length() ? static_cast<const wchar_t*>(name) : L"", false);
    }
    return components;
}

} // namespace

void runLogSetup(PrintLoggerImp& logger, HWND parent)
{
    const IKV_ProjectPtr project = logger.project();
    if (!project)
        throw ECKavrelHelper::invalidObject(L"Project is not valid.");
    LogSetupDlg dialog(dialogComponents(logger, project), logger.isEnabled(), logger.getLogPath());
    ensureCommonControls();
    if (dialog.DoModal(parent) != IDOK)
        throw ECKavrelHelper::canceled(L"Log setup was canceled.");

    logger.setEnabled(false);
    logger.captureAll(false);
    // With prints unchecked the dialog returns an empty map and path, so nothing is captured here
    // and the logger ends up disabled. Enabling comes last, when the path and components are in
    // place.
    for (const auto& [name, ticked] : dialog.components())
        if (ticked)
            logger.captureComponent(name, true);
    logger.setLogPath(dialog.path());
    logger.setEnabled(dialog.enabled());
}

} // namespace CKavrel
