// The text editor in process under Xvfb: the any-file template's byte and line rules, the
// module's templates, menus, toolbar and dock state over profiles of the test's own, and a text
// document in a frame of the test's with its one-based line pane and its profile's language.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ChildFrame.h"
#include "EditorTestSupport.h"
#include "ModuleData.h"
#include "Screenshot.h"
#include "TextEditorDocTempl.h"
#include "TextEditorDocument.h"
#include "TextEditorView.h"
#include "TextPaneClassFactory.h"

#include "Zfw/Mfc/DockState.h"

#include <string>
#include <vector>

namespace {

using namespace editortest;

// MFC expects one application object per program, and its constructor registers it with the
// framework before any test runs.
CWinApp theApp("TextPaneTest");

bool plain(const std::string& bytes)
{
    // Passing the size keeps zero bytes inside the string, and the unsigned cast makes bytes from
    // 0x80 up index the upper half of the table.
    return TextPane::looksLikePlainText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(TextEditorDocTemplAnyFile, TakesTextBytesInLinesOfAtMostAThousandBytes)
{
    EXPECT_TRUE(plain(""));
    // The first line has no newline before it: byte 1001 sees a count of 1000 and passes, byte
    // 1002 sees 1001 and fails.
    EXPECT_TRUE(plain(std::string(1001, 'a')));
    EXPECT_FALSE(plain(std::string(1002, 'a')));
    // Here the newline is counted as the second line's first byte, so the limit is reached one
    // letter earlier.
    EXPECT_TRUE(plain("x\n" + std::string(1000, 'a')));
    EXPECT_FALSE(plain("x\n" + std::string(1001, 'a')));
    // Only a newline resets the count, so these 1201 bytes form a single line that is too long.
    EXPECT_FALSE(plain(std::string(600, 'a') + "\r" + std::string(600, 'a'))) << "a carriage return is ordinary";
    // The explicit length of 6 is needed, since a string made from the bare literal would end at
    // the zero byte.
    EXPECT_TRUE(plain(std::string("a\0b\x01\x1F\x7F", 6)));
    EXPECT_FALSE(plain("caf\xE9"));
    EXPECT_FALSE(plain("\x80"));
}

class TextPaneModule : public testing::Test {
protected:
    // The profile files have to exist before the factory is created, because the template
    // constructors read the folder at that moment. The null component manager makes the menu
    // orders fall back to those without a search manager.
    void SetUp() override
    {
        here.add("Text.ftdf", "", "", ".txt");
        here.add("Ini.ftdf", "Settings", "settings.ini", ".ini");
        ASSERT_TRUE(CopyFileA((binFolder() + "\\TextEditor\\settings.ini").c_str(), "TextEditor\\settings.ini", FALSE));
        factory = TextPane::createComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp>());
        // A CFrameWnd deletes itself once its window is destroyed, so it is made with new and no
        // delete follows.
        host = new CFrameWnd;
        ASSERT_TRUE(host->Create(nullptr, "TextPane test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 400)));
    }
    void TearDown() override
    {
        // The pointer is null when a test has already destroyed the window or when SetUp stopped
        // before making it.
        if (host)
            host->DestroyWindow();
        pumpPending();
    }

    ztk::auto_ptr<Zfw::DocumentTemplate> templateAt(unsigned long index)
    {
        // Each call asks for a new document component, but the templates come from the module
        // data. The reference cast throws std::bad_cast for a wrong type, which fails the test.
        const ztk::auto_ptr<Zcm::Interface> found = factory->createInterface(Zfw::IDocumentComponent::ID);
        return dynamic_cast<Zfw::IDocumentComponent&>(*found).getTemplate(index);
    }

    // The file's document (loaded) in a text frame in the host window.
    TextPane::TextEditorView* open(Zfw::DocumentTemplate& docTemplate, const std::string& path)
    {
        document = docTemplate.createDocument(path.c_str());
        if (!document || !document->load(true))
            return nullptr;
        frame = new TextPane::ChildFrame(dynamic_cast<Zfw::Mfc::Document&>(*document));
        return dynamic_cast<TextPane::TextEditorView*>(showInHost(*frame, host, proxy));
    }

    // Members are destroyed in reverse order: the proxy and the frame go before the document they
    // show, then the factory, and the profiles folder last.
    ProfilesHere here{"TextEditor"};
    ztk::auto_ptr<Zcm::ClassFactory> factory;
    CFrameWnd* host = nullptr;
    ztk::auto_ptr<Zfw::Document> document;
    ztk::auto_ptr<TextPane::ChildFrame> frame;
    std::unique_ptr<HostProxy> proxy;
};

// A dock state without a saved layout.
class NoLayout : public Zfw::Mfc::DockState::Proxy {
public:
    bool load(const ztk::string&) override { return false; }
    bool save(const ztk::string&) override { return true; }
    bool getState(CWnd*) override { return true; }
    bool setState(CWnd*) override { return true; }
    bool createDefault() override { return true; }
};

TEST_F(TextPaneModule, TheModuleServesItsTemplatesMenusToolbarAndInformation)
{
    const ztk::auto_ptr<Zcm::Interface> info = factory->createInterface(Zcm::IComponentInfo::ID);
    auto& component = dynamic_cast<Zcm::IComponentInfo&>(*info);
    EXPECT_STREQ(component.getName(), "TextPane");
    EXPECT_EQ(component.getId(), 0xABCD0001u);
    // The ids served are 3, 5 and 101, so 6 must give null.
    EXPECT_FALSE(factory->createInterface(6));

    // Index 0 is the template of the profile files and index 1 the any-file template; index 2 is
    // one past the end and gives null.
    ASSERT_TRUE(templateAt(0) && templateAt(1));
    EXPECT_FALSE(templateAt(2));
    ztk::string caption;
    unsigned long priority = 0;
    templateAt(0)->getOpenAsData(caption, priority);
    EXPECT_EQ(caption, "TextPane");
    EXPECT_EQ(priority, 4u);
    templateAt(1)->getOpenAsData(caption, priority);
    EXPECT_EQ(caption, "");
    EXPECT_EQ(priority, 2u);
    // SetUp added two profile files. The any-file template read them as well but dropped them for
    // its own single profile.
    EXPECT_EQ(templateAt(0)->getNumberOfProfiles(), 2u);
    EXPECT_EQ(templateAt(1)->getNumberOfProfiles(), 1u);

    // Without a search manager: separator, Select All (99), Find (100), Replace (101).
    auto& texts = dynamic_cast<Zfw::Mfc::DocumentTemplate&>(*templateAt(0));
    Zfw::Mfc::MenuItemList items;
    texts.getMenuItemList(items, "&Edit");
    ASSERT_EQ(items.size(), 4u);
    const std::vector<unsigned long> orders = {98, 99, 100, 101};
    for (size_t index = 0; index < items.size(); ++index)
        EXPECT_EQ(items[index]->getPriority(), orders[index]);
    // The items belong to the edit popup alone, so a list passed with another popup's name stays
    // as it was.
    Zfw::Mfc::MenuItemList none;
    texts.getMenuItemList(none, "&File");
    EXPECT_TRUE(none.empty());

    const ztk::auto_ptr<Zcm::Interface> menus = factory->createInterface(Zfw::Mfc::IMenuHandler::ID);
    auto& handler = dynamic_cast<Zfw::Mfc::IMenuHandler&>(*menus);
    // The popups are offered by the templates, so the handler reports none of its own.
    EXPECT_EQ(handler.getMenuButtonNumber(), 0u);
    EXPECT_EQ(handler.getBitmapsNumber(), 6u);
    Zfw::Mfc::ToolBarList toolBars;
    handler.getToolBarList(toolBars);
    ASSERT_EQ(toolBars.size(), 1u);
    EXPECT_EQ(toolBars[0]->getName(), "Editor");
    EXPECT_FALSE(toolBars[0]->isDefault());
    EXPECT_EQ(toolBars[0]->getPriority(), 600u);
    EXPECT_EQ(std::distance(toolBars[0]->getItemsBegin(), toolBars[0]->getItemsEnd()), 7);
}

TEST_F(TextPaneModule, ATextFileOpensWithItsProfilesLanguageAndAOneBasedLinePane)
{
    const std::string ini = here.file("board.ini");
    write(ini, "; the board\r\n[Main]\r\nName=\"Bench\"\r\nEnabled=true\r\n");
    const std::string log = here.file("run.log");
    write(log, "no profile of its own\r\n");
    const std::string binary = here.file("image.bin");
    // The literal is split because E and F are hexadecimal digits and would be read as part of the
    // \x7F escape. Byte 0x7F is accepted as text; 0x80 is what makes the file binary.
    write(binary, "\x7F" "ELF\x80\x81");

    // The any-file template takes the log and not the binary; the profiles' template the ini.
    EXPECT_FALSE(templateAt(0)->matchDocProfile(log.c_str()));
    EXPECT_TRUE(templateAt(1)->matchDocProfile(log.c_str()));
    EXPECT_FALSE(templateAt(1)->matchDocProfile(binary.c_str()));
    EXPECT_FALSE(templateAt(1)->matchDocProfile(here.file("missing.txt").c_str()));
    EXPECT_TRUE(templateAt(0)->matchDocProfile(ini.c_str()));

    TextPane::TextEditorView* view = open(*templateAt(0), ini);
    ASSERT_TRUE(view);
    // The language is the one that SetUp gave to the profile for .ini files.
    EXPECT_EQ(view->GetEditModel()->GetLanguage(), "Settings");
    Zfw::Mfc::StatusBarItem::ItemSet items;
    frame->getStatusBarItemList(items, nullptr);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(dynamic_cast<Zfw::Mfc::StatusBarItem::TextItem&>(**items.begin()).getText(), "Ln 1, Col 1");
    view->SetFocus();
    // The key is only posted, so the caret cannot move until messages are pumped. The condition
    // reads the item's text anew each time, which also shows that the item follows the caret.
    postKey(view->m_hWnd, VK_DOWN);
    EXPECT_TRUE(pumpUntil([&] {
        return dynamic_cast<Zfw::Mfc::StatusBarItem::TextItem&>(**items.begin()).getText() == "Ln 2, Col 1";
    }, 10000));
    Zfw::Mfc::DockState layout(new NoLayout);
    frame->getDockState(layout);
    ASSERT_EQ(std::distance(layout.getBarsBegin(), layout.getBarsEnd()), 1);
    EXPECT_EQ(*layout.getBarsBegin(), "Editor");
    EXPECT_NE(kvtest::takeScreenshot(host->m_hWnd, "textpane/settings-file"), "");
    // The window is destroyed while the test is still running, and the pointer is cleared so that
    // TearDown does not destroy it a second time.
    host->DestroyWindow();
    host = nullptr;
    pumpPending();

    // The log opens through the any-file template without a language.
    const ztk::auto_ptr<Zfw::Document> logDocument = templateAt(1)->createDocument(log.c_str());
    ASSERT_TRUE(logDocument->load(true));
    EXPECT_EQ(dynamic_cast<TextPane::TextEditorDocument&>(*logDocument).model().GetLanguage(), "");
    EXPECT_TRUE(templateAt(1)->getDefaultProfile()->getIcon());
    logDocument->close();

    // A file with a byte 0 is refused, silently.
    const std::string refused = here.file("refused.txt");
    // The template's text test accepts byte 0, so the refusal comes from loading the document. The
    // length of 3 keeps the zero byte and the letter after it.
    write(refused, std::string("a\0b", 3));
    EXPECT_FALSE(templateAt(0)->createDocument(refused.c_str())->load(true));
}

} // namespace
