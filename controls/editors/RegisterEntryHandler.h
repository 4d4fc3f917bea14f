// The grid's cell widget of one register row. A row only stores its handler; the widgets
// themselves come with the register grid.
#pragma once

#include "ControlsApi.h"

#include <ztk/ref_obj.h>

namespace KavrelCtrls {

class KAVRELCTRLS_API RegisterEntryHandler : public ztk::ref_obj {
public:
    RegisterEntryHandler();
    ~RegisterEntryHandler() override;
};

} // namespace KavrelCtrls
