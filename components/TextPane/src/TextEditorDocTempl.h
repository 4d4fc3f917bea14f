// The text editor's templates: TextEditorDocTempl, one profile (with its own colouring
// language) per "*.ftdf" file of the "TextEditor\" profiles folder; TextEditorDocTemplAnyFile,
// which takes every other file whose bytes look like plain text, at a lower open-as priority.
#pragma once

#include "Zfw/Mfc/DocumentTemplate.h"

namespace TextPane {

class TextEditorDocTempl : public Zfw::Mfc::DocumentTemplate {
public:
    class TextEditorProfile : public Profile {
    public:
        TextEditorProfile(const ztk::string& docString, HICON icon, HINSTANCE instance, const ztk::string& language);
        // Empty when the profile names none.
        const ztk::string& language() const { return m_language; }

    private:
        ztk::string m_language;
    };

    // Throws ztk::exception when the profiles folder holds no profile.
    TextEditorDocTempl();

    // The "&File" and "&Edit" popups.
    unsigned long getMenuButtonNumber() override;
    ztk::auto_ptr<Zfw::Mfc::MenuItem> getMenuButton(unsigned long index) override;
    unsigned long getBitmapsNumber() override { return 0; }
    ztk::auto_ptr<Zfw::Mfc::ToolBar::Bitmap> getBitmap(unsigned long) override { return {}; }
    // "&Edit": a separator (98), Select All (99), Find and Replace after the search manager's
    // order (99 without one).
    void getMenuItemList(Zfw::Mfc::MenuItemList& list, const ztk::string& popupName) override;
    void getStatusBarItemList(Zfw::Mfc::StatusBarItem::ItemSet& items, Zfw::Mfc::Document* owner) override;
    void getOpenAsData(ztk::string& caption, unsigned long& priority) override;

protected:
    ztk::auto_ptr<Zfw::Document> createDocumentInstance(const ztk::auto_ptr<Profile>& profile) override;
};

class TextEditorDocTemplAnyFile : public TextEditorDocTempl {
public:
    TextEditorDocTemplAnyFile();

    // The default profile for an empty file or one of text bytes only whose lines hold at most
    // 1000 bytes after their first; null otherwise and for a file that cannot be opened.
    ztk::auto_ptr<Profile> matchDocProfile(const char* fileName) override;
    void getOpenAsData(ztk::string& caption, unsigned long& priority) override;
};

// The any-file template's test of a file's bytes.
bool looksLikePlainText(const unsigned char* bytes, std::size_t size);

} // namespace TextPane
