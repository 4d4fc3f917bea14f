#pragma once

// Interface 0xA00015 of the MDI shell: how modules open and arrange their worksheets and add to
// the main window's title. Header-only, as a module's own interface header.
#include "Zcm/Interface.h"
#include "Zfw/Mfc/Worksheet.h"
#include "ztk/auto_ptr.h"
#include "ztk/string.h"

namespace Mdx {

class IMdiShell : public Zcm::Interface {
public:
    static constexpr unsigned long ID = 0xA00015;

    // Where openWorksheet and reopenWorksheet put a worksheet.
    enum WorksheetKind : unsigned long { mdiChild = 0, standalone = 1 };

    // The worksheet of the active MDI child; null without one (not counted).
    virtual Zfw::Mfc::Worksheet* getActiveWorksheet() = 0;
    virtual void activateWorksheet(Zfw::Mfc::Worksheet* worksheet) = 0;
    virtual void rebuildTitle() = 0;
    // Title parts are joined highest order first.
    virtual void addTitlePart(unsigned long order, const ztk::string& text) = 0;
    virtual bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind) = 0;
    virtual bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind) = 0;
    virtual void showWorksheet(Zfw::Mfc::Worksheet* worksheet) = 0;
    virtual void hideWorksheet(Zfw::Mfc::Worksheet* worksheet) = 0;
};

} // namespace Mdx
