// A script document: an editor document in the script template's language.
#pragma once

#include "EditorDocument.h"

namespace ScriptPad {

class ScriptPadDocTempl;

class ScriptPadDocument : public EditPanes::EditorDocument {
public:
    ScriptPadDocument(ScriptPadDocTempl& docTemplate, const ztk::auto_ptr<Zfw::TemplateObject::Profile>& profile);

protected:
    ztk::string languageName() const override;
    ztk::string incompatibleMessage() const override;
    ztk::string tooLongMessage() const override;
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager() const override;

private:
    ScriptPadDocTempl& m_template;
};

} // namespace ScriptPad
