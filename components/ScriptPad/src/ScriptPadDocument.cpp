/*
 * Answers the shared editor document's questions with the script module's language, refusal
 * messages and component manager.
 */
#include "ScriptPadDocument.h"

#include "ModuleState.h"
#include "ScriptPadDocTempl.h"
#include "ScriptPadResources.h"

namespace ScriptPad {

// The template is held by reference, so it has to outlive its documents.
ScriptPadDocument::ScriptPadDocument(ScriptPadDocTempl& docTemplate,
                                     const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile)
    : EditorDocument(docTemplate, profile), m_template(docTemplate)
{
}

ztk::string ScriptPadDocument::languageName() const
{
    // Documents of one template share this language, whichever profile each was opened with.
    return m_template.language();
}

ztk::string ScriptPadDocument::incompatibleMessage() const
{
    return moduleString(IDS_SCRIPTPAD_INCOMPATIBLE);
}

ztk::string ScriptPadDocument::tooLongMessage() const
{
    return moduleString(IDS_SCRIPTPAD_TOO_LONG);
}

ztk::auto_ptr<Zcm::CompMgrImp> ScriptPadDocument::componentManager() const
{
    return ScriptPad::componentManager();
}

} // namespace ScriptPad
