#pragma once

#include "zfw/ctrl/String.h"

#include <windows.h>

namespace Zfw::Ctrl {

// A font description without its two style keys (weight and italic): the key of the font
// factory.
class ZFW_TREECTRL_API TCLOGFONT {
public:
    explicit TCLOGFONT(const LOGFONTA& font);
    TCLOGFONT(const TCLOGFONT& other) = default;
    TCLOGFONT& operator=(const TCLOGFONT& other) = default;
    virtual ~TCLOGFONT() = default;

    // Face name first (wide-string order), then the four ints signed, then the seven bytes.
    bool operator<(const TCLOGFONT& other) const;
    LOGFONTA toLogFont(bool bold, bool italic) const;

    string faceName;
    int height;
    int width;
    int escapement;
    int orientation;
    BYTE underline;
    BYTE strikeOut;
    BYTE charSet;
    BYTE outPrecision;
    BYTE clipPrecision;
    BYTE quality;
    BYTE pitchAndFamily;
};

} // namespace Zfw::Ctrl
