#pragma once

#include "Zfw/Ctrl/InlineEditors/Export.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// How the last edit of an inline editor ended. Every edit starts at eFocusLost; Enter and
// Escape change it.
class ZFW_INLINEEDITORS_API KillFocusCode {
public:
    enum eKillFocusCode { eCancel = 0, eAccept = 1, eFocusLost = 2 };

    KillFocusCode() : code(eFocusLost) {}
    eKillFocusCode getKillFocusCode() const { return code; }

protected:
    void setKillFocusCode(const eKillFocusCode& value) { code = value; }

private:
    eKillFocusCode code;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
