#pragma once

#include "Mdx/IMdiShell.h"

namespace Mdx {

class Worksheet;

// Interface 0xA00015: modules open, find, activate, show and hide their worksheets in the main
// frame and add to its title.
class ImpIMdiShell : public IMdiShell {
public:
    Zfw::Mfc::Worksheet* getActiveWorksheet() override;
    void activateWorksheet(Zfw::Mfc::Worksheet* worksheet) override;
    void rebuildTitle() override;
    void addTitlePart(unsigned long order, const ztk::string& text) override;
    // Kind mdiChild: an MDI child of the main frame; standalone: a top-level window of its own.
    bool openWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind) override;
    // On failure the worksheet stays bound to the window it had.
    bool reopenWorksheet(const ztk::auto_ptr<Zfw::Mfc::Worksheet>& worksheet, unsigned long kind) override;
    void showWorksheet(Zfw::Mfc::Worksheet* worksheet) override;
    void hideWorksheet(Zfw::Mfc::Worksheet* worksheet) override;

private:
    // A new window of the kind for the worksheet, or null for a kind not made here.
    static Worksheet* newWindow(Zfw::Mfc::Worksheet* worksheet, unsigned long kind, bool reinitializing);
    // Creates the window; on failure it is gone (deleted) and false is answered.
    static bool createWindow(Worksheet* window, Zfw::Mfc::Worksheet* worksheet, unsigned long kind);
};

} // namespace Mdx
