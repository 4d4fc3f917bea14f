// The register document template: CSV register documents shown in register document frames.
#pragma once

#include "Zfw/Mfc/DocumentTemplate.h"

namespace RegisterDocument {

class RegisterSheetTempl : public Zfw::Mfc::DocumentTemplate {
public:
    // With the register document frame as view factory, threaded, and one profile from the
    // module's icon 3 and template text 6. Build it with the module's resources current.
    RegisterSheetTempl();

    void getOpenAsData(ztk::string& caption, unsigned long& priority) override;
    unsigned long getMenuButtonNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long) override { return {}; }
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    void getDefaultToolBarList(Zfw::Mfc::ToolBarList&) override {}

protected:
    // A new register document for the profile.
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;
};

// The module's own template, for the documents of new worksheets; built on the first call and
// released when the module unloads.
RegisterSheetTempl& sharedTemplate();

} // namespace RegisterDocument
