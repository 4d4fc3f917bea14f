// The template of script documents: one framework profile per "*.ftdf" file of the
// "ScriptPad\" profiles folder, each shown in a ScriptPadChildFrame.
#pragma once

#include "Zfw/Mfc/DocumentTemplate.h"

namespace ScriptPad {

class ScriptPadDocTempl : public Zfw::Mfc::DocumentTemplate {
public:
    // Throws ztk::exception when the profiles folder holds no profile.
    ScriptPadDocTempl();

    // The colouring language of every script document: the one of the profile read last.
    const ztk::string& language() const { return m_language; }

    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    void getMenuItemList(Zfw::Mfc::MenuItemList&, const ztk::string&) override {}
    // The NUM, CAPS and SCRL lock indicators.
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items, Zfw::Mfc::Document* owner) override;
    // "Script Pad", shown by default, with the Execute Script button.
    void getDefaultToolBarList(Zfw::Mfc::ToolBarList& list) override;
    void getOpenAsData(ztk::string& caption, unsigned long& priority) override;

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;

private:
    ztk::string m_language;
};

} // namespace ScriptPad
