// The loaded library: its ids against the names a second module requests, the Windows-registered
// edit message, the private ids, the clipboard formats and its run-time classes.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "ControlsIds.h"
#include "Zfw/Msg.h"
#include "clipboard/ClipboardFormats.h"
#include "editors/InlineBitField.h"

namespace {

using namespace KavrelCtrls;

// Each row pairs a name's text with the exported variable, and the id is requested again by that
// text. A name spelt differently on either side yields a different id and fails its row.
TEST(ControlsLibrary, ExportedIdsAreThoseOfTheirNames)
{
    const struct {
        const char* name;
        unsigned int id;
    } ids[] = {
        {"MID_REGISTER_DELETE", MID_REGISTER_DELETE},
        {"MID_REGISTER_GRID_VIEW", MID_REGISTER_GRID_VIEW},
        {"MID_REGISTER_CUSTOM_VIEW", MID_REGISTER_CUSTOM_VIEW},
        {"MID_REGISTER_GROUP_CATEGORIES", MID_REGISTER_GROUP_CATEGORIES},
        {"MID_REGISTER_READ_ALL", MID_REGISTER_READ_ALL},
        {"MID_REGISTER_WRITE_ALL", MID_REGISTER_WRITE_ALL},
        {"MID_REGISTER_READ_SELECTED", MID_REGISTER_READ_SELECTED},
        {"MID_REGISTER_WRITE_SELECTED", MID_REGISTER_WRITE_SELECTED},
        {"MID_REGISTER_SAVE_ALL", MID_REGISTER_SAVE_ALL},
        {"MID_REGISTER_SAVE_SELECTED", MID_REGISTER_SAVE_SELECTED},
        {"MID_REGISTER_EXPAND_ALL_CATEGORIES", MID_REGISTER_EXPAND_ALL_CATEGORIES},
        {"MID_REGISTER_COLLAPSE_ALL_CATEGORIES", MID_REGISTER_COLLAPSE_ALL_CATEGORIES},
        {"MID_REGISTER_SELECT_ALL", MID_REGISTER_SELECT_ALL},
        {"MID_REGISTER_DESELECT_ALL", MID_REGISTER_DESELECT_ALL},
        {"MID_REGISTER_INVERT_SELECTION", MID_REGISTER_INVERT_SELECTION},
        {"MID_REGISTER_NUMERIC_BASE_DEC", MID_REGISTER_NUMERIC_BASE_DEC},
        {"MID_REGISTER_NUMERIC_BASE_HEX", MID_REGISTER_NUMERIC_BASE_HEX},
        {"MID_REGISTER_DUMP", MID_REGISTER_DUMP},
        {"MID_ACTIVE_TASK_CANCEL_CANCEL", MID_ACTIVE_TASK_CANCEL_CANCEL},
        {"MID_REGISTER_ARRANGE_COLUMNS", MID_REGISTER_ARRANGE_COLUMNS},
        {"MID_HIGHLIGHT_DIFFERENCE", MID_REGISTER_HIGHLIGHT_DIFFERENCE},
        {"MID_ARRANGE_COLUMNS", MID_ARRANGE_COLUMNS},
    };
    for (const auto& [name, id] : ids) {
        // Equality alone would also hold if both sides were 0, so an id that was never assigned is
        // caught here.
        EXPECT_NE(0u, id) << name;
        EXPECT_EQ(Zfw::Msg::requestWindowMessage(name), id) << name;
    }
    // The one variable whose name is not its id's name.
    EXPECT_NE(Zfw::Msg::requestWindowMessage("MID_REGISTER_HIGHLIGHT_DIFFERENCE"), MID_REGISTER_HIGHLIGHT_DIFFERENCE);
    // Two names, two ids, one dialog.
    EXPECT_NE(MID_REGISTER_ARRANGE_COLUMNS, MID_ARRANGE_COLUMNS);
}

TEST(ControlsLibrary, PrivateIdsExistOnceLoadedAndTheEditMessageIsWindows)
{
    // These ids are looked up by text alone. The lookup has to be the one that reports 0 for an
    // unknown name; a request that could create the name would pass whatever the library had done.
    for (const char* name : {"MID_SHOW_REGISTERS_IN_CATEGORY", "MSG_ENDLABELEDIT", "MSG_REFRESHENTRIES",
                             "MID_INLINEBITFIELD_DESTROY", "MID_EDITVALUE_CHANGE", "MID_INLINECOMBOBOX_DESTROY",
                             "MID_INLINECOMBOBOX_END_EDIT", "MID_INLINEBITSDLG_DESTROY"})
        EXPECT_NE(0u, Zfw::Msg::requestExistingWindowMessage(name)) << name;
    // Windows returns the same number for the same string throughout a session, so registering the
    // text again yields the value the library must hold.
    EXPECT_EQ(RegisterWindowMessageA("MSG_ENDCUSTOMEDIT"), MSG_ENDCUSTOMEDIT);
    EXPECT_GE(MSG_ENDCUSTOMEDIT, 0xC000u);
    // The name must be absent from Zfw's own ids, which shows that this message is numbered by
    // Windows alone.
    EXPECT_EQ(0u, Zfw::Msg::requestExistingWindowMessage("MSG_ENDCUSTOMEDIT"));
}

TEST(ControlsLibrary, ClipboardFormatsAreTheNamedOnes)
{
    // Registering a known format name returns its existing id, so equality proves the spelling.
    // The uneven punctuation, with a dot before the hyphen in the drag names only, is part of it.
    EXPECT_EQ(RegisterClipboardFormatA("Registers.xml-copy&paste.kavrelclip"), registersCopyFormat());
    EXPECT_EQ(RegisterClipboardFormatA("Registers.xml.-drag&drop.kavrelclip"), registersDragFormat());
    EXPECT_EQ(RegisterClipboardFormatA("RegisterGroups.xml.-drag&drop.kavrelclip"), registerGroupsDragFormat());
    EXPECT_NE(registersDragFormat(), registerGroupsDragFormat());
}

TEST(ControlsLibrary, RunTimeClassesAreTheLibrarys)
{
    CRuntimeClass* editor = CRuntimeClass::FromName("CInlineBitField");
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(RUNTIME_CLASS(CInlineBitField), editor);
    // No window is created; IsKindOf needs only the object and follows its base classes up to
    // CCmdTarget.
    CInlineBitField field;
    EXPECT_TRUE(field.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_EQ(RUNTIME_CLASS(BitValueEdit), CRuntimeClass::FromName("BitValueEdit"));
}

TEST(ControlsLibrary, BitFieldTextValues)
{
    // A prefix of 0x or 0X selects hexadecimal, otherwise the text is decimal. Text that is not
    // wholly a number gives 0, so 12ab is not read as 12.
    const struct {
        const char* text;
        unsigned long value;
    } cases[] = {
        {"0x00A5", 0xA5}, {"32933", 32933}, {"0X10", 0x10}, {"0x", 0}, {"", 0}, {"12ab", 0}, {"0xFFFFFFFF", 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, bitFieldValueOf(c.text)) << c.text;
}

} // namespace
