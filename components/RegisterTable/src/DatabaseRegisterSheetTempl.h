// The template of the listing documents: documents without a file, never saved, each shown in a
// DatabaseRegisterFrame. It is not offered to the document manager.
#pragma once

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentTemplate.h"

namespace RegisterTable {

class DatabaseRegisterSheetTempl : public Zfw::Mfc::DocumentTemplate {
public:
    class Doc : public Zfw::Mfc::Document {
    public:
        // Starts a new count period of the shared classes' object counters.
        Doc(Zfw::Mfc::DocumentTemplate& owner, const ztk::auto_ptr<Profile>& profile);
        bool onCreate() override { return true; }
        bool onLoad(bool) override { return true; }
        bool onSave() override { return true; }
        void onActivate() override {}
        void onDeactivate() override {}
        bool getModifiedFlag() const override { return false; }
    };

    DatabaseRegisterSheetTempl();

    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;
};

} // namespace RegisterTable
