#pragma once

#include "Zcm/ZcmExport.h"
#include "ztk/exception.h"

namespace Zcm {

// What the component manager throws; get_type() gives the kind.
class ZCM_API Exception : public ztk::exception {
public:
    enum kind {
        // getClassFactory with an index at or past getComponentsNumber().
        invalid_index = 1,
        // notify found no component serving INotifyRecipient (interface 6).
        component_not_found = 6
    };
    // "Zcm Exception: <the kind's text>" + " " + text when text is not null.
    Exception(unsigned long kind, const char* text);
};

} // namespace Zcm
