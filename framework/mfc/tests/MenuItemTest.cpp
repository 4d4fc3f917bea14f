/*
 * Checks how menu items take title, prompt and tooltip from one caption, how they compare, and how
 * a caption given as a string id is read from the module whose resources are current. The first
 * two tests build their items directly and need no window. The last one loads a helper DLL, whose
 * exported functions create items inside that module and return them as raw pointers; these are
 * held through a reference-counting pointer.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include "Zfw/Mfc/MenuItem.h"

using Zfw::Mfc::MenuItem;

namespace {

// The default id and order number serve the tests in which only the caption matters.
ztk::auto_ptr<MenuItem::Button> command(const char* caption, unsigned int id = 40000, unsigned long order = 1)
{
    return new MenuItem::Button(id, caption, order);
}

// Takes over the reference a module function returned.
ztk::auto_ptr<MenuItem> adopt(MenuItem* item)
{
    // The auto_ptr adds a reference of its own, so the one that came with the pointer is dropped,
    // or the item would never be freed. Doing it in this order keeps the count above zero; null
    // passes through.
    ztk::auto_ptr<MenuItem> held(item);
    if (item)
        item->dec_ref();
    return held;
}

} // namespace

TEST(MenuItem, CommandCaptionGivesTitlePromptAndTooltip)
{
    // A caption is title, prompt and tooltip separated by line feeds. A missing prompt is the
    // title up to the first tab without ampersands; "&&" vanishes too, which leaves two blanks in
    // "Save  Close". A missing tooltip repeats a given prompt; otherwise it is the derived prompt
    // with the text after the first tab in brackets. A prompt that is present but empty stays
    // empty.
    struct Case {
        const char* caption;
        const char* title;
        const char* prompt;
        const char* tooltip;
    } cases[] = {
        {"&Save\tCtrl+S", "&Save\tCtrl+S", "Save", "Save (Ctrl+S)"},
        {"Run Script\nRun Script (F5)", "Run Script", "Run Script (F5)", "Run Script (F5)"},
        {"Cu&t\tCtrl+X\nCuts the selection\nCut", "Cu&t\tCtrl+X", "Cuts the selection", "Cut"},
        {"&Copy\tCtrl+C\nCopies", "&Copy\tCtrl+C", "Copies", "Copies"},
        {"Save && &Close", "Save && &Close", "Save  Close", "Save  Close"},
        {"Plain", "Plain", "Plain", "Plain"},
        {"", "", "", ""},
        {"A\n\nTip", "A", "", "Tip"},
        {"A\tB\tC", "A\tB\tC", "A", "A (B\tC)"},
    };
    for (const Case& c : cases) {
        auto button = command(c.caption);
        EXPECT_EQ(button->getTitle(), c.title) << c.caption;
        EXPECT_EQ(button->getStatusString(), c.prompt) << c.caption;
        EXPECT_EQ(button->getTooltip(), c.tooltip) << c.caption;
    }
    // A popup's title is its caption unchanged.
    EXPECT_EQ(MenuItem::ButtonPopUp("&File\nx", 1).getTitle(), "&File\nx");
}

TEST(MenuItem, KindsAndComparisons)
{
    MenuItem::Separator sepA(5), sepB(5), sepLater(6);
    MenuItem::ButtonPopUp popup("&File", 5), popupSame("&File", 5), popupOtherCase("&file", 5);
    EXPECT_EQ(sepA.getType(), MenuItem::separator);
    EXPECT_EQ(popup.getType(), MenuItem::popup);
    EXPECT_EQ(command("x")->getType(), MenuItem::command);
    EXPECT_EQ(sepLater.getPriority(), 6u);

    struct Case {
        const MenuItem& a;
        const MenuItem& b;
        bool equal;
    } cases[] = {
        {sepA, sepB, true},
        {sepA, sepLater, false},
        {sepA, popup, false}, // same order number, another type
        {popup, popupSame, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    // The cast selects the comparison of ButtonText, in which the caption counts, and its case
    // with it.
    EXPECT_TRUE(static_cast<const MenuItem::ButtonText&>(popup) == popupSame);
    EXPECT_TRUE(static_cast<const MenuItem::ButtonText&>(popup) != popupOtherCase);

    // Each of the last three differs from save in one point only: the id, the order number, or a
    // blank at the end of the caption.
    MenuItem::Button save(100, "&Save", 3), saveSame(100, "&Save", 3), otherId(101, "&Save", 3),
        otherOrder(100, "&Save", 4), otherText(100, "&Save ", 3);
    EXPECT_TRUE(save == saveSame);
    EXPECT_FALSE(save != saveSame);
    for (const MenuItem::Button* other : {&otherId, &otherOrder, &otherText}) {
        EXPECT_FALSE(save == *other);
        EXPECT_TRUE(save != *other);
    }
    EXPECT_EQ(otherId.getMessID(), 101u);
}

TEST(MenuItem, StringIdsComeFromTheCurrentResourceModule)
{
    HMODULE module = LoadLibraryA("zfwmfctest_strings.dll");
    ASSERT_NE(module, nullptr);
    // GetProcAddress returns an untyped pointer, so these signatures must match the exported
    // functions exactly.
    auto makePopup = reinterpret_cast<MenuItem* (*)(unsigned int)>(GetProcAddress(module, "makeOwnPopup"));
    auto makeCommand = reinterpret_cast<MenuItem* (*)(unsigned int, unsigned int)>(GetProcAddress(module, "makeOwnCommand"));
    ASSERT_TRUE(makePopup && makeCommand);
    const HINSTANCE before = AfxGetResourceHandle();

    auto popup = adopt(makePopup(100));
    EXPECT_EQ(static_cast<MenuItem::ButtonText&>(*popup).getTitle(), "&Tools");
    // The first number is the command id, the second the string that holds title, prompt and
    // tooltip.
    auto run = adopt(makeCommand(40001, 101));
    auto& button = static_cast<MenuItem::Button&>(*run);
    EXPECT_EQ(button.getTitle(), "&Run\tF5");
    EXPECT_EQ(button.getStatusString(), "Runs the script");
    EXPECT_EQ(button.getTooltip(), "Run");
    EXPECT_EQ(AfxGetResourceHandle(), before); // the switcher put the handle back

    // An id the module does not have, and the module's id without its resources current.
    EXPECT_EQ(static_cast<MenuItem::ButtonText&>(*adopt(makePopup(999))).getTitle(), "");
    EXPECT_EQ(MenuItem::ButtonPopUp(100u, 1).getTitle(), "");
}
