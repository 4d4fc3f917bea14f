// A text document: an editor document in its own profile's language.
#pragma once

#include "EditorDocument.h"

namespace TextPane {

class TextEditorDocument : public EditPanes::EditorDocument {
public:
    using EditorDocument::EditorDocument;

protected:
    ztk::string languageName() const override;
    ztk::string incompatibleMessage() const override;
    ztk::string tooLongMessage() const override;
    ztk::auto_ptr<Zcm::CompMgrImp> componentManager() const override;
};

} // namespace TextPane
