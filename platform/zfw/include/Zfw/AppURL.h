#pragma once

#include "Zfw/ZfwExport.h"
#include "ztk/string.h"

namespace Zfw {

// A command reference to a file: "<path>?<relative part>". A leading "file:///" or "file://"
// is dropped. Without '?' the whole text is the path and the relative part is empty.
class ZFW_API AppURL {
public:
    explicit AppURL(const char* text);

    const ztk::string& getPath() const { return m_path; }
    const ztk::string& getRelUrl() const { return m_relUrl; }

private:
    ztk::string m_path;
    ztk::string m_relUrl;
};

} // namespace Zfw
