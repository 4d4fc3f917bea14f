/*
 * Describes register documents to the framework: frames come from a view creator for
 * RegisterSheetFrame, documents from createDocumentInstance. The constructor adds one profile with
 * the icon and text from the module's resources. sharedTemplate keeps one instance, built on
 * demand.
 */
#include "RegisterSheetTempl.h"

#include "RegisterSheet.h"
#include "RegisterSheetFrame.h"
#include "RegisterSheetResources.h"

#include "Zfw/Mfc/ResSwitcher.h"

namespace RegisterDocument {

RegisterSheetTempl::RegisterSheetTempl() : Zfw::Mfc::DocumentTemplate(new ViewCreator<RegisterSheetFrame>, true)
{
    // Comes first, because the handle, icon and text below are taken from the current resources.
    const Zfw::Mfc::ResSwitcher resources;
    const HINSTANCE module = AfxGetResourceHandle();
    // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
    const HICON icon = static_cast<HICON>(
        LoadImageA(module, MAKEINTRESOURCEA(IDI_REGISTERSHEET), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    CString text;
    text.LoadString(IDS_REGISTERSHEET_TEMPLATE);
    appendProfile(ztk::auto_ptr<Profile>(new Profile(static_cast<const char*>(text), icon, module, nullptr, "")));
}

void RegisterSheetTempl::getOpenAsData(ztk::string& caption, unsigned long& priority)
{
    caption = "";
    priority = 10;
}

ztk::auto_ptr<Zfw::Document> RegisterSheetTempl::createDocumentInstance(const ztk::auto_ptr<Profile>& profile)
{
    return ztk::auto_ptr<Zfw::Document>(new RegisterSheet(*this, profile));
}

RegisterSheetTempl& sharedTemplate()
{
    static ztk::auto_ptr<RegisterSheetTempl> slot;
    if (!slot) {
        // Needed besides the constructor's own switcher, which starts only after the base class
        // has been constructed.
        const Zfw::Mfc::ResSwitcher resources;
        slot = new RegisterSheetTempl;
    }
    return *slot;
}

} // namespace RegisterDocument
