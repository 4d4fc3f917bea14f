// The template of the Dump Views' documents: documents without a file, never modified, each
// shown in a DumpFrame. It is not offered to the document manager.
#pragma once

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentTemplate.h"

namespace Dump {

class DumpDocumentTempl : public Zfw::Mfc::DocumentTemplate {
public:
    class Doc : public Zfw::Mfc::Document {
    public:
        using Zfw::Mfc::Document::Document;
        bool onCreate() override { return true; }
        bool onLoad(bool) override { return true; }
        bool onSave() override { return true; }
        void onActivate() override {}
        void onDeactivate() override {}
        bool getModifiedFlag() const override { return false; }
    };

    DumpDocumentTempl();

    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;
};

} // namespace Dump
