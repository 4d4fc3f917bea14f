/*
 * Drops a leading file scheme in any letter case, then splits the text at its first question mark
 * into path and relative URL.
 */
#include "Zfw/AppURL.h"

#include <windows.h>

#include <cstring>

namespace Zfw {

AppURL::AppURL(const char* text)
{
    std::string url(text ? text : "");
    for (const char* scheme : {"file:///", "file://"}) {
        std::size_t length = std::strlen(scheme);
        if (url.size() >= length && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, url.c_str(), int(length), scheme,
                                                   int(length)) == CSTR_EQUAL) {
            url.erase(0, length);
            break;
        }
    }
    std::string::size_type mark = url.find('?');
    m_path = ztk::string(url.substr(0, mark));
    if (mark != std::string::npos)
        m_relUrl = ztk::string(url.substr(mark + 1));
}

} // namespace Zfw
