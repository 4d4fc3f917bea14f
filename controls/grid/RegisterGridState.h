// What the register grid's cell handlers and in-place editors read and set of the grid that
// owns them; the grid control implements it beside its tree controller.
#pragma once

#include "ControlsApi.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace KavrelCtrls {

enum NumericBase { NumericBaseDec = 10, NumericBaseHex = 16 };

class KAVRELCTRLS_API RegisterGridState {
public:
    virtual ~RegisterGridState() = default;
    virtual NumericBase getNumericBase() const = 0;
    // The row of the grid's last mouse click or search hit; empty when none.
    virtual ztk::auto_ptr<ztk::ref_obj> getLastClickedObject() const = 0;
    virtual bool isShowCustomControl() const = 0;
    virtual void setCustomInlineEditActive(bool active) = 0;
};

} // namespace KavrelCtrls
