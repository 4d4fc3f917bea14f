/*
 * Checks a toolbar's item list, its combo box and its command bitmaps without creating a toolbar
 * window. Small makers build the items, a bar receives them, and describe turns the resulting list
 * into one string, so that order, type and command are compared together. The combo talks to a
 * recording proxy in place of a real control. Bitmaps come from a helper DLL with its own strings,
 * from a file path and from a GDI handle. The MFC header stands first because it refuses to be
 * included after windows.h.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zfw/Mfc/ToolBar.h"
#include "ztk/exception.h"

using Zfw::Mfc::ToolBar;

namespace {

typedef ztk::auto_ptr<ToolBar::Item> ItemPtr;

// The makers return a raw pointer and rely on its implicit conversion to ItemPtr, which then holds
// the reference.
ItemPtr separator(unsigned long order) { return new ToolBar::Separator(order); }
ItemPtr button(unsigned long order, unsigned long id) { return new ToolBar::Button(order, id); }
ItemPtr combo(unsigned long order, unsigned long id) { return new ToolBar::Combo(order, id, 500, CRect(0, 0, 80, 20), CBS_DROPDOWN); }

// The items as "type:order:id" words.
std::string describe(const ToolBar& bar)
{
    // Types print as 0 for a separator, 1 for a button and 2 for a combo, so button(20, 5) becomes
    // 1:20:5. A separator has the command id 0.
    std::string text;
    for (auto it = bar.getItemsBegin(); it != bar.getItemsEnd(); ++it)
        text += (text.empty() ? "" : " ") + std::to_string((*it)->getType()) + ":" + std::to_string((*it)->getPriority()) + ":" +
                std::to_string((*it)->getMessageID());
    return text;
}

// Keeps added strings in a vector so that adding, counting and reading back agree; the other calls
// give fixed answers.
class RecordingCombo : public ToolBar::Combo::Proxy {
public:
    void initialize(const ztk::string& text, bool left) override { label = text; labelLeft = left; ++initialised; }
    unsigned long addString(const ztk::string& text) override { strings.push_back(text); return strings.size() - 1; }
    unsigned long insertString(unsigned long, const ztk::string&) override { return 0; }
    unsigned long removeString(unsigned long) override { return 0; }
    unsigned long getCount() override { return strings.size(); }
    unsigned long selectString(unsigned long, const ztk::string&) override { return ~0ul; }
    unsigned long getCurSel() override { return ~0ul; }
    unsigned long setCurSel(unsigned long index) override { return index; }
    ztk::string getLBText(unsigned long index) override { return strings.at(index); }
    void showDropDown(bool) override {}
    bool getDroppedState() override { return false; }
    ztk::string getEditText() override { return "typed"; }
    void setEditText(const ztk::string&) override {}
    void setEditSel(long, long) override {}
    // Two different values show whether the combo passes both references on in the right order.
    void getEditSel(long& start, long& end) override { start = 2; end = 5; }

    ztk::string label;
    bool labelLeft = false;
    int initialised = 0;
    std::vector<ztk::string> strings;
};

} // namespace

// Items are sorted by order, and of neighbours with the same command the first stays. Orders 30
// and 10 of command 5 become 10, 30 and then just 10. Separators share the id 0 and collapse by
// the same rule, but one standing between two equal commands keeps them from being neighbours.
TEST(ToolBarTest, NormalizeSortsAndDropsRepeats)
{
    struct Case {
        const char* what;
        std::vector<ItemPtr> items;
        const char* expected;
    } cases[] = {
        {"separators collapse", {separator(10), separator(10), button(20, 5)}, "0:10:0 1:20:5"},
        {"the lower order of one command wins", {button(30, 5), button(10, 5)}, "1:10:5"},
        {"a combo and a button of one command keep the combo", {combo(1, 7), button(2, 7)}, "2:1:7"},
        {"empty", {}, ""},
        {"one item", {button(4, 9)}, "1:4:9"},
        {"orders compared unsigned", {button(0x80000000ul, 1), button(3, 2)}, "1:3:2 1:2147483648:1"},
        {"a separator between repeats keeps both", {button(1, 5), separator(2), button(3, 5)}, "1:1:5 0:2:0 1:3:5"},
    };
    for (Case& c : cases) {
        ToolBar bar("Standard", false, 0);
        for (const ItemPtr& item : c.items)
            bar.addItem(item);
        bar.normalize();
        EXPECT_EQ(c.expected, describe(bar)) << c.what;
    }
}

TEST(ToolBarTest, ConcatenateSharesItemsAndOrsDefault)
{
    ToolBar a("Standard", false, 1), b("Standard", true, 2);
    ItemPtr shared = button(5, 40);
    a.addItem(button(1, 41));
    b.addItem(shared);
    a.concatenate(b);
    // The default flag is set if either bar has it, while the priority of the receiving bar stays
    // at 1.
    EXPECT_TRUE(a.isDefault());
    EXPECT_EQ(1u, a.getPriority());
    EXPECT_EQ("1:1:41 1:5:40", describe(a));
    // The same object is now in both bars, so a change made to it through one is seen in the
    // other.
    EXPECT_EQ(shared.get(), a.findItem(40)->get());
    EXPECT_EQ("1:5:40", describe(b));

    ToolBar c("Other", false, 0);
    c.concatenate(ToolBar("Empty", false, 0));
    EXPECT_FALSE(c.isDefault());
}

TEST(ToolBarTest, FindItemTakesTheFirstMatch)
{
    ToolBar bar("Standard", false, 0);
    bar.addItem(separator(1));
    bar.addItem(button(2, 40));
    bar.addItem(combo(3, 40));
    // Searching for 0 finds a separator, because that is the id separators report.
    EXPECT_EQ(ToolBar::Item::separator, (*bar.findItem(0))->getType());
    EXPECT_EQ(ToolBar::Item::button, (*bar.findItem(40))->getType());
    EXPECT_EQ(bar.getItemsEnd(), bar.findItem(41));

    // Only a search that walks as far as the null entry fails: the smart pointer throws when it is
    // dereferenced, and findItem lets the exception through.
    bar.addItem(ItemPtr());
    try {
        bar.findItem(99);
        FAIL() << "a null item was passed over";
    } catch (const ztk::memory_exception& error) {
        EXPECT_NE(std::string::npos, std::string(error.get_message()).find("auto_ptr::operator->"));
    }
}

TEST(ToolBarTest, ComboProxyIsInitialisedWithTheLabelAndForwardedTo)
{
    ToolBar::Combo labelled(1, 40, 500, CRect(0, 0, 80, 20), "Zoom:", false, CBS_DROPDOWNLIST);
    RecordingCombo proxy;
    // The proxy lives on the stack, so the test holds a reference of its own to keep a release by
    // the combo from bringing the count to zero and deleting it.
    proxy.inc_ref();
    labelled.setProxy(&proxy);
    EXPECT_EQ(1, proxy.initialised);
    EXPECT_EQ("Zoom:", proxy.label);
    EXPECT_FALSE(proxy.labelLeft);
    EXPECT_EQ(0u, labelled.addString("100%"));
    EXPECT_EQ(1u, labelled.getCount());
    EXPECT_EQ("100%", labelled.getLBText(0));
    long start = 0, end = 0;
    labelled.getEditSel(start, end);
    EXPECT_EQ(2, start);
    EXPECT_EQ(5, end);
    // Taking the proxy away does not initialise anything, so the count stays at one.
    labelled.setProxy(nullptr);
    EXPECT_EQ(1, proxy.initialised);

    ToolBar::Combo plain(1, 40, 500, CRect(1, 2, 3, 4), CBS_DROPDOWN);
    RecordingCombo second;
    second.inc_ref();
    plain.setProxy(&second);
    EXPECT_TRUE(second.label.empty());
    // The recorder starts with false here, so true proves that initialize ran with the default
    // side for a combo without a label.
    EXPECT_TRUE(second.labelLeft);
    EXPECT_EQ(CRect(1, 2, 3, 4), plain.getItemRect());
    EXPECT_EQ(500u, plain.getComboID());
}

TEST(ToolBarTest, BitmapOfAMissingResourceStillParsesItsCaption)
{
    HMODULE module = LoadLibraryA("zfwmfctest_strings.dll");
    ASSERT_NE(nullptr, module);
    // The function type has to match the export exactly, since GetProcAddress gives an untyped
    // address.
    auto makeBitmap = reinterpret_cast<ToolBar::Bitmap* (*)(unsigned int)>(GetProcAddress(module, "makeOwnBitmap"));
    ASSERT_NE(nullptr, makeBitmap);
    ztk::auto_ptr<ToolBar::Bitmap> bitmap(makeBitmap(0x9100));
    // The export returns the bitmap with one reference counted for the caller. The smart pointer
    // has added its own by now, so this drops the first; doing it earlier would delete the bitmap.
    bitmap->dec_ref();
    EXPECT_EQ(nullptr, bitmap->getIcon());
    EXPECT_EQ(0x9100u, bitmap->getMessID());
    EXPECT_EQ("Runs the script", bitmap->getStatusString());
    EXPECT_EQ("Run", bitmap->getTooltip());
    EXPECT_EQ("Module Bar", bitmap->getButtonGroup());

    ToolBar::Bitmap fromMissingFile(1, "&Open\tCtrl+O", "C:\\no\\such.bmp", "File");
    EXPECT_EQ(nullptr, fromMissingFile.getIcon());
    // The ampersand is removed and the part after the tab is put in parentheses; the status text
    // keeps only the part before the tab.
    EXPECT_EQ("Open (Ctrl+O)", fromMissingFile.getTooltip());
    EXPECT_EQ("Open", fromMissingFile.getStatusString());
}

TEST(ToolBarTest, BitmapOwnsTheHandleItIsGiven)
{
    HBITMAP handle = CreateBitmap(4, 4, 1, 1, nullptr);
    {
        ToolBar::Bitmap bitmap(1, "Go", handle, "Run");
        EXPECT_EQ(handle, bitmap.getIcon());
    }
    BITMAP info;
    // GetObject returns 0 for a handle that no longer exists, which shows that the bitmap's
    // destructor deleted it.
    EXPECT_EQ(0, GetObjectA(handle, sizeof info, &info));
}
