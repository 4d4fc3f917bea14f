#pragma once

#include <list>

#include <afxwin.h>

#include "zfw/graph/GraphCtrlApi.h"

namespace Zfw::Graph::Fonts {

// A font's description: height, weight, italic and a face name of up to 31 characters.
struct ZFW_GRAPHCTRL_API LOGFont {
    LOGFont(long height, long weight, bool italic, const char* face);
    explicit LOGFont(const LOGFONTA& font);
    bool operator==(const LOGFont& other) const;
    bool operator==(const LOGFONTA& font) const;
    operator LOGFONTA() const;

    long height;
    long weight;
    bool italic;
    char face[32];
};

class ZFW_GRAPHCTRL_API Font : public CFont {
public:
    explicit Font(const LOGFont& description);

    LOGFont logFont;
};

// The process-wide cache of fonts by description, like the pens'.
class ZFW_GRAPHCTRL_API FontFactory {
public:
    static CFont* getFont(const LOGFont& description);

    static std::list<Font*> m_Fonts; // in creation order

private:
    FontFactory() = default;
    ~FontFactory();
    static Font* findFont(const LOGFont& description);
};

} // namespace Zfw::Graph::Fonts
