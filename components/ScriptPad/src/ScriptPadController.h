// The script editor's controller.
#pragma once

#include "EditorController.h"

namespace ScriptPad {

class ScriptPadController : public EditPanes::EditorController {
public:
    using EditorController::EditorController;
};

} // namespace ScriptPad
