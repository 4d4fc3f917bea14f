/*
 * Supplies the editor document base with this module's language, messages and component manager.
 */
#include "TextEditorDocument.h"

#include "ModuleData.h"
#include "TextEditorDocTempl.h"
#include "TextPaneResources.h"

namespace TextPane {

ztk::string TextEditorDocument::languageName() const
{
    const ztk::auto_ptr<Zfw::TemplateObject::Profile> profile = getProfile();
    // The cast gives null for a missing profile or one of another type, and the language is then
    // empty, just as for the any-file template's profile.
    const auto* textProfile = dynamic_cast<const TextEditorDocTempl::TextEditorProfile*>(profile.get());
    return textProfile ? textProfile->language() : ztk::string();
}

ztk::string TextEditorDocument::incompatibleMessage() const
{
    return moduleString(IDS_TEXTPANE_INCOMPATIBLE);
}

ztk::string TextEditorDocument::tooLongMessage() const
{
    return moduleString(IDS_TEXTPANE_TOO_LONG);
}

ztk::auto_ptr<Zcm::CompMgrImp> TextEditorDocument::componentManager() const
{
    return moduleData().componentManager;
}

} // namespace TextPane
