/*
 * Keeps five yes/no settings in step with five check boxes on a property page. The same index
 * addresses the table row, the cached value and the button, so all three arrays must keep one
 * order. Opening the page fills the cache and then the boxes, a click updates the cache and marks
 * the page changed, and applying stores the cache.
 */
#include "AppSettingsDlg.h"

#include "Resource.h"
#include "ShellServices.h"

namespace {

const char* const kTrue = "true";
const char* const kFalse = "false";

} // namespace

const AppSettingsDlg::Choice AppSettingsDlg::kChoices[5] = {
    {IDC_LOAD_LAST_PROJECT, "LoadLastProject", true},
    {IDC_DONT_SHOW_UPDATE, "DontShowUpdate", false},
    {IDC_DONT_SHOW_DB_UPDATE, "DontShowDbUpdate", false},
    {IDC_DONT_SHOW_NEWS, "DontShowNews", false},
    {IDC_MARK_PENDING_REGISTERS, "MarkPendingRegisters", true},
};

// The range form needs the ids of the middle boxes to lie between the first and the last one, or
// their clicks never arrive.
BEGIN_MESSAGE_MAP(AppSettingsDlg, CPropertyPage)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOAD_LAST_PROJECT, IDC_MARK_PENDING_REGISTERS, OnChoiceClicked)
END_MESSAGE_MAP()

AppSettingsDlg::AppSettingsDlg() : CPropertyPage(IDD_APP_SETTINGS_PAGE)
{
    for (int i = 0; i < 5; ++i)
        values[i] = kChoices[i].initial;
}

AppSettingsDlg::~AppSettingsDlg() = default;

void AppSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < 5; ++i)
        DDX_Control(pDX, kChoices[i].control, boxes[i]);
}

BOOL AppSettingsDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the buttons; SetCheck below needs them
    // attached.
    CPropertyPage::OnInitDialog();
    const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
    for (int i = 0; i < 5; ++i) {
        // Only the exact text "true" is true.
        if (settings->hasValue(kChoices[i].name))
            values[i] = settings->getValue(kChoices[i].name) == kTrue;
    }
    for (int i = 0; i < 5; ++i)
        boxes[i].SetCheck(values[i] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void AppSettingsDlg::OnChoiceClicked(UINT id)
{
    for (int i = 0; i < 5; ++i) {
        if (kChoices[i].control != static_cast<int>(id))
            continue;
        values[i] = boxes[i].GetCheck() == BST_CHECKED;
        modified = true;
        SetModified(TRUE);
    }
}

BOOL AppSettingsDlg::OnApply()
{
    if (modified) {
        UpdateData(TRUE);
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
        for (int i = 0; i < 5; ++i)
            settings->setValue(kChoices[i].name, values[i] ? kTrue : kFalse);
        settings->save();
        // Cleared only after save() has returned, so a save that throws leaves the page marked for
        // another try.
        modified = false;
        SetModified(FALSE);
        try {
            ShellServices::fireEvent(new FrameCommon::Event(+FrameCommon::Event::AppSettingsChanged));
        } catch (...) {
            // The settings are saved; a component that cannot take the news is no reason to fail.
        }
    }
    return CPropertyPage::OnApply();
}
