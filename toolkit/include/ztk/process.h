#pragma once

#include "ztk/ref_obj.h"
#include "ztk/ztk_export.h"

namespace ztk {

// A counted process object; it carries no operations of its own.
class ZTK_API process : public ref_obj {
public:
    process();
    ~process() override;
};

} // namespace ztk
