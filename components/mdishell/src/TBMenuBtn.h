#pragma once

#include <stingray.h>

// The buttons of the shell's menu bar, each dropping one merged popup: the kit's menu button
// (initialised from the map's words -1, the popup's index, its title and 1), made through the
// shell's own class record. Exported with the record (CreateButton, GetButtonClass).
class __declspec(dllexport) TBMenuBtn : public SECTBMenuBtn {
    DECLARE_BUTTON(TBMenuBtn)
};
