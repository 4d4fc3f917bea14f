// The console's document template and its document: a console document holds no data and is
// never saved; it exists because the framework shows worksheets for documents.
#pragma once

#include "Zfw/Mfc/Document.h"
#include "Zfw/Mfc/DocumentTemplate.h"

namespace Console {

class TerminalDocumentTempl : public Zfw::Mfc::DocumentTemplate {
public:
    class Doc;

    // With the console frame as view factory, threaded, and the "Text File" default profile.
    TerminalDocumentTempl();

    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    void getDefaultToolBarList(Zfw::Mfc::ToolBarList&) override {}

protected:
    // A new document without a profile.
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;
};

class TerminalDocumentTempl::Doc : public Zfw::Mfc::Document {
public:
    explicit Doc(TerminalDocumentTempl& owner);

    bool onCreate() override { return true; }
    bool onLoad(bool) override { return true; }
    bool onSave() override { return true; }
    void onActivate() override {}
    void onDeactivate() override {}
    // The console keeps the title its view and viewConsole give it.
    void updateTitles() override {}
};

// The module's one template, built on the first call; released when the module unloads.
TerminalDocumentTempl& consoleTemplate();

} // namespace Console
