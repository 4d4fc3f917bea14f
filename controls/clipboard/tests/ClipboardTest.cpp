// Copy, cut, paste and delete of registers between grids of different CKavrel.exe projects:
// the clipboard XML, its reading of any well-formed equivalent, the chip mapping against the
// target project, the commands through the grids' command maps and the real clipboard, and a
// seeded mutation run over the pasted text.
#include "TransferFixture.h"

#include "ControlsIds.h"
#include "Screenshot.h"
#include "clipboard/ClipboardFormats.h"
#include "clipboard/RegisterXml.h"
#include "ModelTestSupport.h"

#include <ZXml/Exception.h>
#include <afxres.h>

#include <map>
#include <random>

using namespace transfertest;
using KavrelCtrls::registersCopyFormatName;

namespace {

// Fixture with two live grids side by side, each on its own project. Tests fill grid A through
// showA, move registers as XML or through the real clipboard, and check that the rows arriving in
// grid B belong to components of B's project. Both grids are built anew for each test, so row
// lists and the modified counter start fresh.
class Clipboard : public testing::Test {
protected:
    void SetUp() override
    {
        gridA = std::make_unique<TransferGrid>(projectA(), CRect(0, 0, 400, 380));
        gridB = std::make_unique<TransferGrid>(projectB(), CRect(405, 0, 805, 380));
    }
    void TearDown() override
    {
        // Both grids go before the pump, so that messages left over from their destruction are
        // handled here and not in the middle of the next test.
        gridA.reset();
        gridB.reset();
        gridtest::pump();
    }

    // Grid A shows A_CTRL, A_STAT of chip A and B_MODE of chip B.
    RegisterEntry::Rows showA()
    {
        const auto& chips = projectA().chips;
        // Tests index the returned rows in this order: 0 is a-ctrl, 1 is a-stat, 2 is b-mode.
        // Changing it changes what the select calls further down pick.
        return gridA->show({registerOf(L"a-ctrl", chips[0]), registerOf(L"a-stat", chips[0]),
                            registerOf(L"b-mode", chips[1])});
    }

    static std::string registersXml(const std::string& children)
    {
        // The children go in as given, without escaping or checking, so a test can pass odd or
        // incomplete elements.
        return "<XML-Clipboard><Registers>" + children + "</Registers></XML-Clipboard>";
    }
    static std::string registerXml(const char* uid, const char* chip)
    {
        // Only the UID and the chip name vary. The accessor is fixed to the one feature name that
        // the test chips' registers resolve; cases about other accessors write their element by
        // hand.
        return std::string("<Register Register_UID=\"") + uid + "\" Accessor_UID=\"accessor\" Chip_Name=\"" + chip + "\"/>";
    }

    std::unique_ptr<TransferGrid> gridA;
    std::unique_ptr<TransferGrid> gridB;
};

TEST_F(Clipboard, ARegisterTravelsAsItsUidsAndChipNameAndIsRebuiltInTheTargetsChip)
{
    const RegisterEntry::Rows rows = showA();
    const ZXml::NodePtr element = gridA->registerToXmlNode(rows[0]->getRegister());
    EXPECT_EQ(element->getName(), "Register");
    // The whole attribute set is compared, so an extra attribute fails this test just as a missing
    // one does.
    const ZXml::Node::Attributes expected{{"Register_UID", "a-ctrl"}, {"Accessor_UID", "accessor"}, {"Chip_Name", "ChipA"}};
    EXPECT_EQ(element->attributes(), expected);

    // Index 1 is chosen on purpose: a paste would map ChipA to chips[0]. Getting the instance id
    // of chips[1] back shows that the component passed in decides, not the name in the element.
    const IKV_ElectronicComponentPtr target = projectB().chips[1];
    const ztk::auto_ptr<Register> rebuilt = gridB->registerFromXmlNode(element, target, projectB().project);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(uidOf(rebuilt), "a-ctrl");
    EXPECT_EQ(instanceIdOf(rebuilt), instanceIdOf(target));
    EXPECT_FALSE(rebuilt->getAccessor().empty());

    // An accessor the target chip does not have, or an unknown register: nothing, no throw.
    element->setAttribute("Accessor_UID", ztk::variant(ztk::string("no-such-feature")));
    EXPECT_FALSE(gridB->registerFromXmlNode(element, target, projectB().project));
    const ZXml::NodePtr unknown = KavrelCtrls::clipxml::makeRegisterElement({"no-such-register", "accessor", "ChipA"});
    EXPECT_FALSE(gridB->registerFromXmlNode(unknown, target, projectB().project));
    EXPECT_FALSE(gridB->registerFromXmlNode(rows.empty() ? unknown : element, IKV_ElectronicComponentPtr(), nullptr));
}

TEST_F(Clipboard, PasteMapsEachChipNameToTheFirstMatchingComponentOfTheTargetProject)
{
    struct Case {
        const char* name;
        std::string xml;
        Project& target;
        std::vector<std::string> pasted;
        std::vector<std::string> mappedChips; // chip names the host learns, "-" for no component
    };
    const std::string a = registerXml("a-ctrl", "ChipA");
    const std::string b = registerXml("b-mode", "ChipB");
    // The expected chips show when a name is learned. Project C has no chip A, so a-ctrl is
    // dropped but its name is still recorded, without a component. The register "loose" also gives
    // "-ChipA" although project B has that chip, so the register has to lead to the chip and the
    // name alone is not enough. A missing accessor drops the row, yet ChipA is mapped already.
    const Case cases[] = {
        {"both chips", registersXml(a + registerXml("a-stat", "ChipA") + b), projectB(), {"a-ctrl", "a-stat", "b-mode"},
         {"ChipA", "ChipB"}},
        {"no component of chip A", registersXml(a + b), projectC(), {"b-mode"}, {"-ChipA", "ChipB"}},
        {"an unknown register among others", registersXml(registerXml("gone", "ChipA") + a), projectB(), {"a-ctrl"},
         {"ChipA"}},
        {"a register without chip reference", registersXml(registerXml("loose", "ChipA") + b), projectB(), {"b-mode"},
         {"-ChipA", "ChipB"}},
        {"other element names, text, comments, a declaration, attributes reordered",
         "<?xml version=\"1.0\"?>\n<Anything>\n  <!-- note -->\n  <Registers>\n    text\n"
         "    <Reg Chip_Name='ChipB' Accessor_UID='accessor' Register_UID='b-mode'></Reg>\n"
         "    <![CDATA[ignored]]>\n  </Registers>\n</Anything>\n",
         projectB(), {"b-mode"}, {"ChipB"}},
        {"a missing accessor attribute", registersXml("<Register Register_UID=\"a-ctrl\" Chip_Name=\"ChipA\"/>" + b),
         projectB(), {"b-mode"}, {"ChipA", "ChipB"}},
        {"nothing at all", registersXml(""), projectB(), {}, {}},
    };
    // One grid per target project, made on first use and kept for later cases. The address of the
    // project is the key.
    std::map<const Project*, std::unique_ptr<TransferGrid>> grids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TransferGrid>& made = grids[&c.target];
        if (!made)
            made = std::make_unique<TransferGrid>(c.target, CRect(405, 0, 805, 380));
        TransferGrid& grid = *made;
        grid.collection.setGroups({});
        // The names learned by an earlier case have to go as well as the rows. Otherwise the ChipA
        // mapped by the first case would still be there when a later case expects "-ChipA".
        grid.components.clear();
        // The counter keeps running while a grid is reused, so each case compares with its value
        // just before the paste.
        const int modifiedBefore = grid.modified;
        const ZXml::NodePtr registers = KavrelCtrls::clipxml::registersOf(c.xml);
        // An empty Registers element still gives a node. Only a text without the element gives
        // null.
        ASSERT_TRUE(registers);
        EXPECT_EQ(grid.pasteRegisters(registers, CPoint(-1, -1)), c.pasted.size());
        EXPECT_EQ(grid.uids(), c.pasted);
        // This holds for the last case too, where no register is pasted: processing a Registers
        // element counts as a modification even when it adds no row.
        EXPECT_GT(grid.modified, modifiedBefore);
        std::vector<std::string> mapped;
        for (const auto& [name, chip] : grid.components)
            mapped.push_back(chip ? name : "-" + name);
        EXPECT_EQ(mapped, c.mappedChips);
        // Chip A of project B is its first chip A, whichever register maps it.
        for (const auto& row : grid.rows()) {
            const std::wstring chip = instanceIdOf(row->getRegister());
            const bool ofChipA = uidOf(row->getRegister()).rfind("a-", 0) == 0;
            // In project B the first chip serves the "a-" registers and the last one, chips[2],
            // serves b-mode. Project C yields only b-mode here, so only its last chip is looked
            // up.
            EXPECT_EQ(chip, instanceIdOf(c.target.chips[ofChipA ? 0 : c.target.chips.size() - 1]));
        }
    }
}

TEST_F(Clipboard, TextsWithoutRegistersOrNotWellFormedPasteNothing)
{
    // Well-formed text without the list gives null, while malformed text throws. Registers must be
    // a direct child of the root, so the nested one in the next line is not found; the root's own
    // name does not matter, as the Anything case of the paste test shows.
    EXPECT_FALSE(KavrelCtrls::clipxml::registersOf("<XML-Clipboard><Other/></XML-Clipboard>"));
    EXPECT_FALSE(KavrelCtrls::clipxml::registersOf("<XML-Clipboard><Sub><Registers/></Sub></XML-Clipboard>"));
    for (const char* broken : {"", "<XML-Clipboard><Registers>", "not xml", "<a></b>"})
        EXPECT_THROW(KavrelCtrls::clipxml::registersOf(broken), ZXml::Exception) << broken;

    for (const char* text : {"<XML-Clipboard><Other/></XML-Clipboard>", "<XML-Clipboard><Registers>"}) {
        putClipboardText(registersCopyFormatName, text);
        // Paste is enabled by the format on the clipboard, not by its content. The command
        // therefore has to cope with both the null result and the exception, and must leave the
        // modified counter at 0.
        EXPECT_EQ(gridB->enabled(ID_EDIT_PASTE), 1);
        gridB->command(ID_EDIT_PASTE);
        EXPECT_TRUE(gridB->uids().empty()) << text;
        EXPECT_EQ(gridB->modified, 0) << text;
    }
}

TEST_F(Clipboard, CopyInOneGridPastesTheTargetProjectsRegistersInAnother)
{
    const RegisterEntry::Rows rows = showA();
    // Nothing selected: copy disabled and the clipboard untouched.
    putClipboardText(registersCopyFormatName, "sentinel");
    gridA->select({});
    EXPECT_EQ(gridA->enabled(ID_EDIT_COPY), 0);
    gridA->command(ID_EDIT_COPY);
    EXPECT_EQ(clipboardText(registersCopyFormatName), "sentinel");

    // One register of each chip, so that the paste has to map two chip names in one go.
    gridA->select({rows[0], rows[2]});
    EXPECT_EQ(gridA->enabled(ID_EDIT_COPY), 1);
    gridA->command(ID_EDIT_COPY);
    const std::string text = clipboardText(registersCopyFormatName);
    EXPECT_NE(text.find("Register_UID=\"a-ctrl\""), std::string::npos) << text;
    EXPECT_NE(text.find("Chip_Name=\"ChipB\""), std::string::npos) << text;

    EXPECT_EQ(gridB->enabled(ID_EDIT_PASTE), 1);
    gridB->command(ID_EDIT_PASTE);
    ASSERT_EQ(gridB->uids(), (std::vector<std::string>{"a-ctrl", "b-mode"}));
    EXPECT_EQ(instanceIdOf(gridB->rows()[0]->getRegister()), instanceIdOf(projectB().chips[0]));
    // Chip B sits at index 1 in project A but at index 2 in project B, so a mapping by position
    // instead of by name would fail here.
    EXPECT_EQ(instanceIdOf(gridB->rows()[1]->getRegister()), instanceIdOf(projectB().chips[2]));
    // The source keeps its rows; a second paste adds second rows of new registers.
    EXPECT_EQ(gridA->uids().size(), 3u);
    gridB->command(ID_EDIT_PASTE);
    const RegisterEntry::Rows pasted = gridB->rows();
    ASSERT_EQ(pasted.size(), 4u);
    EXPECT_NE(pasted[0]->getRegister().get(), pasted[1]->getRegister().get());
    gridA->reloadOpen();
    gridB->reloadOpen();
    EXPECT_FALSE(kvtest::takeScreenshot(hostWindow().m_hWnd, "controls/register-paste").empty());
}

TEST_F(Clipboard, CopyOfAGroupRowCopiesItsRegisters)
{
    showA();
    const auto& groups = gridA->collection.getGroups();
    ASSERT_FALSE(groups.empty());
    gridA->getTreeCtrl().clearSelection(false);
    // Only the group row is selected, none of its register rows. The copy has to expand it to
    // a-ctrl and a-stat and leave out b-mode, which is in the other group.
    gridA->getTreeCtrl().selectEntry(Object(groups.front()), true, false);
    gridA->command(ID_EDIT_COPY);
    gridB->command(ID_EDIT_PASTE);
    EXPECT_EQ(gridB->uids(), (std::vector<std::string>{"a-ctrl", "a-stat"}));
}

TEST_F(Clipboard, CutDeletesOnlyWhatReachedTheClipboard)
{
    RegisterEntry::Rows rows = showA();
    // A register without accessor cannot be written: the copy fails and the row stays.
    gridA->add_registers({ctltest::registerWith({{L"ObjectType", L"Register"}, {L"Name", L"NOACC"}})}, CPoint(-1, -1));
    gridA->reloadOpen();
    // The rows are read again because the list from showA has only three entries; the register
    // without accessor is now the row at index 3.
    rows = gridA->rows();
    ASSERT_EQ(rows.size(), 4u);
    putClipboardText(registersCopyFormatName, "sentinel");
    // One writable and one unwritable register together: the copy is all or nothing. The sentinel
    // stays on the clipboard and the writable row is not deleted either.
    gridA->select({rows[0], rows[3]});
    gridA->command(ID_EDIT_CUT);
    EXPECT_EQ(gridA->rows().size(), 4u);
    EXPECT_EQ(clipboardText(registersCopyFormatName), "sentinel");

    gridA->select({rows[1]});
    const int modifiedBefore = gridA->modified;
    gridA->command(ID_EDIT_CUT);
    EXPECT_EQ(gridA->rows().size(), 3u);
    EXPECT_GT(gridA->modified, modifiedBefore);
    EXPECT_NE(clipboardText(registersCopyFormatName).find("a-stat"), std::string::npos);

    gridA->reloadOpen();
    // The cut removed a row, so the old list no longer matches the grid. Deleting one of the three
    // remaining rows leaves two.
    rows = gridA->rows();
    gridA->select({rows[0]});
    gridA->command(KavrelCtrls::MID_REGISTER_DELETE);
    EXPECT_EQ(gridA->rows().size(), 2u);
}

TEST_F(Clipboard, AReadOnlyGridCopiesButNeitherCutsDeletesNorPastes)
{
    const RegisterEntry::Rows rows = showA();
    gridA->setReadOnly(true);
    gridA->select({rows[1]});
    // The clipboard holds text that an editable grid would paste, so a refused paste can only come
    // from the read-only state.
    putClipboardText(registersCopyFormatName, registersXml(registerXml("b-mode", "ChipB")));
    const struct {
        unsigned int id;
        int enabled;
    } table[] = {{ID_EDIT_COPY, 1}, {ID_EDIT_CUT, 0}, {KavrelCtrls::MID_REGISTER_DELETE, 0}, {ID_EDIT_PASTE, 0}};
    for (const auto& entry : table)
        EXPECT_EQ(gridA->enabled(entry.id), entry.enabled) << entry.id;
    // The commands are sent although they are disabled, which shows that the handlers refuse by
    // themselves and do not rely on the state of the menu.
    for (unsigned int id : {static_cast<unsigned int>(ID_EDIT_CUT), KavrelCtrls::MID_REGISTER_DELETE, static_cast<unsigned int>(ID_EDIT_PASTE)})
        gridA->command(id);
    EXPECT_EQ(gridA->rows().size(), 3u);
    gridA->command(ID_EDIT_COPY);
    EXPECT_NE(clipboardText(registersCopyFormatName).find("a-stat"), std::string::npos);
    // Another format on the clipboard: paste disabled in an editable grid too.
    putClipboardText("Some other format", "x");
    EXPECT_EQ(gridB->enabled(ID_EDIT_PASTE), 0);
}

// Clipboard text comes from any process: mutated copies of a real payload paste what they can
// and never crash or hang.
TEST_F(Clipboard, MutatedClipboardTextsPasteCleanly)
{
    const std::string valid =
        registersXml(registerXml("a-ctrl", "ChipA") + registerXml("b-mode", "ChipB") + registerXml("a-stat", "ChipA"));
    // Mostly characters with a meaning in XML, to hit the parser's branches often. The last two
    // bytes are a control character that XML 1.0 does not allow and a byte that never occurs in
    // UTF-8.
    const std::string alphabet = "<>/=\"' &;!?[]-AZaz09\x01\xff";
    // The fixed seed makes a build produce the same texts on each run, so the round number in the
    // trace is enough to repeat a failure.
    std::mt19937 random(82);
    for (int round = 0; round < 60; ++round) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        // The check for an empty text ends the edits early: truncating at 0 leaves nothing, and
        // the next modulo by the size would divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 4) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.erase(at, 1 + random() % 8); break;
            // Repeats a piece of 1 to 12 characters of the text elsewhere in it, which can double
            // attributes, quotes or tags. substr makes a copy first, so the insertion does not
            // read from the string it is changing.
            case 2: text.insert(at, text.substr(random() % text.size(), 1 + random() % 12)); break;
            default: text.resize(at); break;
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << text);
        // The rows of the previous round must go, as the last check of the loop takes the row
        // count for the number pasted in this round.
        gridB->collection.setGroups({});
        ZXml::NodePtr registers;
        try {
            registers = KavrelCtrls::clipxml::registersOf(text);
        } catch (const ZXml::Exception&) {
            // Refusing the text is a valid outcome. Only the XML exception is accepted; another
            // type would leave the loop and fail the test.
            continue;
        }
        if (!registers)
            continue;
        const size_t pasted = gridB->pasteRegisters(registers, CPoint(-1, -1));
        // Each child element gives at most one register. Damaged children may be dropped, so the
        // count can be lower but never higher.
        EXPECT_LE(pasted, KavrelCtrls::clipxml::elementChildren(registers).size());
        EXPECT_EQ(gridB->rows().size(), pasted);
    }
}

} // namespace
