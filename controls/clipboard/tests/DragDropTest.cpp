// Register and group drags: the archive bytes of the drag data and their refusals (foreign
// classes, counts, truncation, a seeded mutation run), the drop target's effects driven through
// its IDropTarget, and real OLE drag loops started by a grid, dropping on itself or on another.
#include "TransferFixture.h"

#include "Screenshot.h"
#include "clipboard/ClipboardFormats.h"
#include "clipboard/DragStream.h"
#include "clipboard/RegisterXml.h"

#include <afxole.h>

#include <random>

using namespace transfertest;
using KavrelCtrls::DragPayload;

namespace {

// Reads the whole stream from its beginning and sets it back there, so the caller can pass the
// same stream on to readDragStream. The string is cut to the number of bytes really read; a short
// read then shows up as a difference instead of as padding zeros.
std::string bytesOf(IStream* stream)
{
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return bytes;
}

// The caller owns the returned reference and has to release it. TRUE ties the memory to the
// stream, so that release frees both. Writing leaves the position at the end, hence the seek back
// before the stream is handed out.
IStream* streamOf(const std::string& bytes)
{
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

// Runs the reader over a byte string and releases the stream whatever the result, so callers can
// loop over thousands of inputs without leaking.
bool readBytes(const std::string& bytes, DragPayload& payload)
{
    IStream* stream = streamOf(bytes);
    const bool read = KavrelCtrls::readDragStream(stream, payload);
    stream->Release();
    return read;
}

// Low byte first: 0x8005 becomes 05 80. The string is built from a list of characters, so zero
// bytes are kept; le16(1) has two bytes, 01 00. Values must fit in 16 bits.
std::string le16(unsigned value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Low half first, each half through le16: 0x12345678 becomes 78 56 34 12.
std::string le32(unsigned long value)
{
    return le16(value & 0xFFFF) + le16(value >> 16);
}

// The archive of the format by hand: count, DropSource, its item count, DropItem, text, window.
std::string archive(const std::string& text, unsigned long window, const char* sourceClass = "DropSource",
                    const std::string& itemCount = le16(1), const char* itemClass = "DropItem")
{
    const std::string source(sourceClass), item(itemClass);
    // A length below 255 takes one byte. From 255 on, an 0xFF byte announces a 16-bit length. This
    // helper covers texts up to 0xFFFD bytes, because the next value marks the 16-bit character
    // form.
    std::string length = text.size() < 255 ? std::string(1, static_cast<char>(text.size()))
                                           : "\xff" + le16(static_cast<unsigned>(text.size()));
    // Each object starts with a class header as MFC archives write it: the new-class tag FF FF,
    // the schema number, the length of the name and the name without a terminator. The defaults
    // give a valid archive; the tests replace one part at a time.
    return le32(1) + "\xff\xff" + le16(1) + le16(static_cast<unsigned>(source.size())) + source + itemCount + "\xff\xff" +
           le16(1) + le16(static_cast<unsigned>(item.size())) + item + length + text + le32(window);
}

TEST(DragData, TheArchiveHoldsOneDropSourceWithOneDropItemAndTheWindow)
{
    IStream* stream = KavrelCtrls::writeDragStream({"<XML-Clipboard/>", 0x12345678});
    ASSERT_TRUE(stream);
    // Comparing with bytes built by hand pins the format itself. A round trip alone would also
    // pass if writer and reader changed together.
    EXPECT_EQ(bytesOf(stream), archive("<XML-Clipboard/>", 0x12345678));
    DragPayload payload;
    EXPECT_TRUE(KavrelCtrls::readDragStream(stream, payload));
    EXPECT_EQ(payload.xml, "<XML-Clipboard/>");
    EXPECT_EQ(payload.sourceWindow, 0x12345678ul);
    stream->Release();

    // Text lengths in one, three and seven bytes.
    for (const size_t length : {254u, 255u, 0xFFFDu, 0xFFFEu, 70000u}) {
        const std::string text(length, 'x');
        IStream* made = KavrelCtrls::writeDragStream({text, 7});
        const std::string bytes = bytesOf(made);
        // 254 needs one byte, 255 and 0xFFFD need three. 0xFFFE is the mark of the 16-bit
        // character form and cannot be a length, so from there on the prefix is 0xFF, 0xFFFF and a
        // 32-bit length, seven bytes in all.
        const size_t prefix = length < 255 ? 1 : length < 0xFFFE ? 3 : 7;
        // The terms follow the archive: object count, source header, "DropSource", item count,
        // item header, "DropItem", length prefix, text, window. For 254 characters that is 36 + 1
        // + 254 + 4 = 295.
        EXPECT_EQ(bytes.size(), 4 + 6 + 10 + 2 + 6 + 8 + prefix + length + 4) << length;
        DragPayload back;
        EXPECT_TRUE(KavrelCtrls::readDragStream(made, back));
        EXPECT_EQ(back.xml.size(), length);
        made->Release();
    }

    // The 16-bit form of the text (0xFF, 0xFFFE, then the length in characters).
    const std::string wide = le32(1) + "\xff\xff" + le16(1) + le16(10) + "DropSource" + le16(1) + "\xff\xff" + le16(1) +
                             le16(8) + "DropItem" + "\xff" + le16(0xFFFE) + "\x03" + std::string("<\0a\0/\0", 6) + le32(9);
    // Three characters stored in six bytes have to come back as three narrow ones. The payload
    // still holds the values of the first read, so these checks also show that both fields are
    // overwritten.
    ASSERT_TRUE(readBytes(wide, payload));
    EXPECT_EQ(payload.xml, "<a/");
    EXPECT_EQ(payload.sourceWindow, 9ul);
}

TEST(DragData, ForeignClassesCountsAndTruncatedStreamsAreRefused)
{
    DragPayload payload;
    const std::string valid = archive("<x/>", 5);
    // The unchanged archive has to be accepted first; otherwise the refusals below would prove
    // nothing about the part each of them alters.
    ASSERT_TRUE(readBytes(valid, payload));
    // The offsets follow the layout: substr(4) drops the object count, and substr(8) also drops
    // the tag and the schema. Cutting 9 bytes from the end removes the one-byte length, the four
    // characters of the text and the window. The huge item count uses the escaped form, FF FF and
    // then 32 bits.
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"another source class", archive("<x/>", 5, "DropSourcX")},
        {"another item class", archive("<x/>", 5, "DropSource", le16(1), "CObject")},
        {"the source as its own item", archive("<x/>", 5, "DropSource", le16(1), "DropSource")},
        {"no item", le32(1) + "\xff\xff" + le16(1) + le16(10) + "DropSource" + le16(0) + le32(5)},
        {"two items", archive("<x/>", 5, "DropSource", le16(2))},
        {"a huge item count", archive("<x/>", 5, "DropSource", "\xff\xff" + le32(0x7FFFFFFF))},
        {"no objects", le32(0)},
        {"two objects", le32(2) + valid.substr(4) + valid.substr(4)},
        {"a huge object count", le32(0xFFFFFFFF) + valid.substr(4)},
        {"schema 2", le32(1) + "\xff\xff" + le16(2) + valid.substr(8)},
        {"a text longer than the stream", valid.substr(0, valid.size() - 9) + "\xff" + le16(60000) + "<x/>" + le32(5)},
        {"a class back-reference to nothing", le32(1) + le16(0x8005)},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(readBytes(c.bytes, payload)) << c.name;
    // Tries each proper prefix of the 45 bytes, from the empty stream up to the one that lacks
    // only the last byte of the window.
    for (size_t cut = 0; cut < valid.size(); ++cut)
        EXPECT_FALSE(readBytes(valid.substr(0, cut), payload)) << "cut at " << cut;
    EXPECT_FALSE(KavrelCtrls::readDragStream(nullptr, payload));
}

// Drag data comes from any application: mutated archives are read or refused, never more.
TEST(DragData, MutatedArchivesAreReadOrRefusedCleanly)
{
    const std::string valid = archive("<XML-Clipboard><Registers/></XML-Clipboard>", 77);
    std::mt19937 random(161);
    // Counts the accepted archives. The check after the loop needs at least one, so the run cannot
    // pass by having everything refused.
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = valid;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            // 0xFF gets a case of its own because it is the escape in class tags, counts and text
            // lengths; a random byte would hit it only once in 256 tries.
            case 1: bytes[at] = static_cast<char>(0xFF); break;
            case 2: bytes.erase(at, 1 + random() % 4); break;
            default: bytes.insert(at, 1 + random() % 3, static_cast<char>(random())); break;
            }
        }
        DragPayload payload;
        if (readBytes(bytes, payload)) {
            ++read;
            // A changed length field must not produce a text larger than the data that came in.
            EXPECT_LE(payload.xml.size(), bytes.size());
        }
    }
    EXPECT_GT(read, 0);
}

// Fixture with the same two grids as the clipboard tests, but grid A already holds its three rows
// and grid B starts empty. The pump lets the windows settle before a test asks for cell positions.
class DragDrop : public testing::Test {
protected:
    void SetUp() override
    {
        gridA = std::make_unique<TransferGrid>(projectA(), CRect(0, 0, 400, 380));
        gridB = std::make_unique<TransferGrid>(projectB(), CRect(405, 0, 805, 380));
        const auto& chips = projectA().chips;
        rowsA = gridA->show({registerOf(L"a-ctrl", chips[0]), registerOf(L"a-stat", chips[0]),
                             registerOf(L"b-mode", chips[1])});
        gridtest::pump();
    }
    void TearDown() override
    {
        gridA.reset();
        gridB.reset();
        // The real drags move the mouse cursor. It is put in one fixed place so that a test does
        // not start where the one before it dropped.
        SetCursorPos(1270, 1010);
        gridtest::pump();
    }

    // The screen point in the middle of the row's first cell.
    static CPoint screenPointOf(TransferGrid& grid, const Object& row)
    {
        RECT cell{};
        grid.getTreeCtrl().getCellRect(cell, row, grid.columnOf("Name"));
        CPoint point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        // The cell rectangle is relative to the tree window, while IDropTarget and SetCursorPos
        // take screen coordinates.
        ClientToScreen(grid.treeWindow(), &point);
        return point;
    }
    static CPoint emptySpaceOf(TransferGrid& grid)
    {
        // Half way across the 400 pixels of a grid and 20 above its lower edge at 380. That is
        // free of rows only while the grid shows few of them; the tests use it for the empty grid
        // B.
        CPoint point(200, 360);
        ClientToScreen(grid.treeWindow(), &point);
        return point;
    }

    std::unique_ptr<TransferGrid> gridA;
    std::unique_ptr<TransferGrid> gridB;
    // Groups "Control" (A_CTRL, A_STAT) and "Mode" (B_MODE).
    RegisterEntry::Rows rowsA;
};

// The effects the target answers, through its IDropTarget as OLE calls it.
class TargetProbe {
public:
    // Wraps a payload in an OLE data object and drives the grid's drop target with it directly,
    // without a drag loop or the mouse. CacheData takes over the stream, so it is not released
    // here. GetInterface adds no reference, so the grid has to outlive the probe.
    TargetProbe(TransferGrid& grid, unsigned int format, const DragPayload& payload) : m_grid(grid)
    {
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = KavrelCtrls::writeDragStream(payload);
        m_source.CacheData(static_cast<CLIPFORMAT>(format), &medium);
        m_target = static_cast<IDropTarget*>(static_cast<void*>(grid.dropTarget().GetInterface(&IID_IDropTarget)));
    }
    DWORD enter(CPoint screen, DWORD keys)
    {
        // The effect goes both ways: on entry it holds what the source allows, on return what the
        // target chose. It is therefore set anew for each call.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        m_target->DragEnter(data(), keys, POINTL{screen.x, screen.y}, &effect);
        return effect;
    }
    // DragOver gets no data object, so the target answers from what it saw in DragEnter. Call
    // enter first.
    DWORD over(CPoint screen, DWORD keys)
    {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        m_target->DragOver(keys, POINTL{screen.x, screen.y}, &effect);
        return effect;
    }
    // Passing a narrower set plays a source that permits, for example, only copying.
    DWORD drop(CPoint screen, DWORD keys, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE)
    {
        DWORD effect = allowed;
        m_target->Drop(data(), keys, POINTL{screen.x, screen.y}, &effect);
        return effect;
    }
    void leave() { m_target->DragLeave(); }

private:
    IDataObject* data() { return static_cast<IDataObject*>(static_cast<void*>(m_source.GetInterface(&IID_IDataObject))); }

    TransferGrid& m_grid;
    COleDataSource m_source;
    IDropTarget* m_target = nullptr;
};

// The XML holds the registers in two forms: by UID and chip name, which a grid of any project can
// rebuild, and as a token, which means something only to the window that wrote it.
std::string registerDragXml(const char* uid, const char* chip, const char* token)
{
    return std::string("<XML-Clipboard><Registers><Register Register_UID=\"") + uid +
           "\" Accessor_UID=\"accessor\" Chip_Name=\"" + chip + "\"/></Registers><RegisterPointers><Pointer>" + token +
           "</Pointer></RegisterPointers></XML-Clipboard>";
}

TEST_F(DragDrop, TheTargetAnswersMoveForItsOwnRowsAndCopyForRowsOfOtherWindows)
{
    const DWORD windowA = KavrelCtrls::dragWindowId(gridA->treeWindow());
    // The payload names grid A as its source, so the same data counts as the own rows in A and as
    // foreign in B.
    const DragPayload fromA{registerDragXml("a-ctrl", "ChipA", "1"), windowA};
    const CPoint overB = emptySpaceOf(*gridB);
    const CPoint overA = screenPointOf(*gridA, Object(rowsA[0]));
    const CPoint overGroupA = screenPointOf(*gridA, Object(gridA->collection.getGroups().front()));
    const unsigned int registersFormat = KavrelCtrls::registersDragFormat();
    const unsigned int groupsFormat = KavrelCtrls::registerGroupsDragFormat();
    const struct {
        const char* name;
        TransferGrid& grid;
        unsigned int format;
        CPoint at;
        DWORD keys;
        // The two expected effects differ where the position matters. On entry, groups over a
        // register row still give move; the following DragOver looks at the row under the point
        // and gives none.
        DWORD entered;
        DWORD over;
    } cases[] = {
        {"A's registers over B", *gridB, registersFormat, overB, MK_LBUTTON, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"A's registers over B, Ctrl", *gridB, registersFormat, overB, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"A's registers over A", *gridA, registersFormat, overA, MK_LBUTTON, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"A's registers over A, Ctrl", *gridA, registersFormat, overA, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {"groups over a group", *gridA, groupsFormat, overGroupA, MK_LBUTTON, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {"groups over a register", *gridA, groupsFormat, overA, MK_LBUTTON, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {"another format", *gridA, CF_TEXT, overA, MK_LBUTTON, DROPEFFECT_NONE, DROPEFFECT_NONE},
    };
    for (const auto& c : cases) {
        TargetProbe probe(c.grid, c.format, fromA);
        EXPECT_EQ(probe.enter(c.at, c.keys), c.entered) << c.name;
        EXPECT_EQ(probe.over(c.at, c.keys), c.over) << c.name;
        probe.leave();
    }
    // Read-only: move for any data; a drop that can only copy is refused.
    gridA->setReadOnly(true);
    TargetProbe readOnly(*gridA, registersFormat, fromA);
    EXPECT_EQ(readOnly.enter(overA, MK_LBUTTON | MK_CONTROL), static_cast<DWORD>(DROPEFFECT_MOVE));
    readOnly.leave();
    TargetProbe copyIntoReadOnly(*gridA, registersFormat, fromA);
    copyIntoReadOnly.enter(overA, MK_LBUTTON | MK_CONTROL);
    // A read-only grid answers move for its own rows even with Ctrl held. The source allows only
    // copy here, so no common effect is left and the row count stays at 3.
    EXPECT_EQ(copyIntoReadOnly.drop(overA, MK_CONTROL, DROPEFFECT_COPY), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(gridA->rows().size(), 3u);
    // Registers of another window are pasted into a read-only grid too, shown as the copy it is.
    TargetProbe fromElsewhere(*gridA, registersFormat, {registerDragXml("b-mode", "ChipB", "1"), 4242});
    EXPECT_EQ(fromElsewhere.enter(overA, MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(fromElsewhere.drop(overA, 0), static_cast<DWORD>(DROPEFFECT_COPY));
    // The fourth row is the pasted b-mode. The Paste command behaves differently: a read-only grid
    // refuses it.
    EXPECT_EQ(gridA->rows().size(), 4u);
}

TEST_F(DragDrop, ForeignOrUnreadableDropsChangeNothing)
{
    const CPoint overA = screenPointOf(*gridA, Object(rowsA[0]));
    const std::vector<std::string> before = gridA->uids();
    // A copy of the group list, taken before the drops. A reference to the live list would compare
    // equal whatever the drops did.
    const auto groupsBefore = gridA->collection.getGroups();
    // Group tokens of another window, register tokens that name nothing here, malformed XML,
    // an XML without its lists, garbage instead of an archive.
    const struct {
        const char* name;
        unsigned int format;
        DragPayload payload;
    } cases[] = {
        {"groups of another window", KavrelCtrls::registerGroupsDragFormat(),
         {"<XML-Clipboard><GroupPointers><Pointer>1</Pointer><Pointer>2</Pointer></GroupPointers></XML-Clipboard>", 1234}},
        {"own tokens naming nothing", KavrelCtrls::registersDragFormat(),
         {"<XML-Clipboard><RegisterPointers><Pointer>99999</Pointer><Pointer>x</Pointer><Pointer>-1</Pointer>"
          "</RegisterPointers></XML-Clipboard>",
          KavrelCtrls::dragWindowId(gridA->treeWindow())}},
        {"malformed XML", KavrelCtrls::registersDragFormat(), {"<XML-Clipboard><Registers>", 1234}},
        {"no Registers", KavrelCtrls::registersDragFormat(), {"<XML-Clipboard/>", 1234}},
    };
    for (const auto& c : cases) {
        TargetProbe probe(*gridA, c.format, c.payload);
        probe.enter(overA, MK_LBUTTON);
        probe.drop(overA, 0);
        EXPECT_EQ(gridA->uids(), before) << c.name;
        EXPECT_EQ(gridA->collection.getGroups(), groupsBefore) << c.name;
    }
    // Another application's bytes under the register format.
    COleDataSource source;
    // The content of the block does not matter: eight bytes cannot hold even the two class
    // headers, so the reader has to refuse them.
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 8);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    // TRUE hands the memory to the stream, which frees it on its last release; it must not be
    // freed here as well.
    CreateStreamOnHGlobal(junk, TRUE, &medium.pstm);
    source.CacheData(static_cast<CLIPFORMAT>(KavrelCtrls::registersDragFormat()), &medium);
    auto* target = static_cast<IDropTarget*>(static_cast<void*>(gridA->dropTarget().GetInterface(&IID_IDropTarget)));
    auto* data = static_cast<IDataObject*>(static_cast<void*>(source.GetInterface(&IID_IDataObject)));
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(data, MK_LBUTTON, POINTL{overA.x, overA.y}, &effect);
    // DragEnter has replaced the value with its answer, so the allowed effects are set again
    // before the drop.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->Drop(data, 0, POINTL{overA.x, overA.y}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(gridA->uids(), before);
}

TEST_F(DragDrop, ARealDragOntoAnotherGridPastesThereAndKeepsTheSource)
{
    gridA->select({rowsA[0], rowsA[2]});
    // The cursor has to be over the target before beginDrag, which runs the whole drag loop and
    // returns only after the drop. The results can then be checked right away.
    SetCursorPos(emptySpaceOf(*gridB).x, emptySpaceOf(*gridB).y);
    gridA->beginDrag(Zfw::Ctrl::ButtonLeft);
    EXPECT_EQ(gridB->uids(), (std::vector<std::string>{"a-ctrl", "b-mode"}));
    EXPECT_EQ(instanceIdOf(gridB->rows()[0]->getRegister()), instanceIdOf(projectB().chips[0]));
    EXPECT_EQ(gridA->rows().size(), 3u);
    EXPECT_EQ(gridA->getLastDragEffect(), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
}

TEST_F(DragDrop, ARealDragInsideAGridMovesTheRowsToTheGroupUnderThePoint)
{
    // b-mode (group "Mode") onto a-ctrl (group "Control").
    gridA->select({rowsA[2]});
    const int modifiedBefore = gridA->modified;
    const CPoint target = screenPointOf(*gridA, Object(rowsA[0]));
    SetCursorPos(target.x, target.y);
    gridA->beginDrag(Zfw::Ctrl::ButtonLeft);
    EXPECT_EQ(gridA->getLastDragEffect(), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    const auto control = gridA->collection.findGroup("Control", false);
    ASSERT_TRUE(control);
    RegisterEntry::Rows inControl;
    control->get_registers(inControl, false, false);
    std::vector<std::string> uids;
    for (const auto& row : inControl)
        uids.push_back(uidOf(row->getRegister()));
    // The dropped row lands in front of the row under the point: b-mode was dropped on a-ctrl and
    // now comes before it. The total stays at 3, so it was moved and not doubled.
    EXPECT_EQ(uids, (std::vector<std::string>{"b-mode", "a-ctrl", "a-stat"}));
    EXPECT_EQ(gridA->rows().size(), 3u);
    EXPECT_GT(gridA->modified, modifiedBefore);
    EXPECT_FALSE(kvtest::takeScreenshot(hostWindow().m_hWnd, "controls/register-drag-move").empty());
}

TEST_F(DragDrop, ARealDragOfGroupsMovesThemInFrontOfTheGroupUnderThePoint)
{
    // Reads the live list at each call, so the same lambda gives the order before and after the
    // drag.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& group : gridA->collection.getGroups())
            out.push_back(group->get_name());
        return out;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"Control", "Mode"}));
    // Kept as a copy so that the indexes go on meaning the same groups: groups[1] is still "Mode"
    // after the drag has put it first in the grid.
    const auto groups = gridA->collection.getGroups();
    gridA->getTreeCtrl().clearSelection(false);
    gridA->getTreeCtrl().selectEntry(Object(groups[1]), true, false);
    const int modifiedBefore = gridA->modified;
    const CPoint target = screenPointOf(*gridA, Object(groups[0]));
    SetCursorPos(target.x, target.y);
    gridA->beginDrag(Zfw::Ctrl::ButtonLeft);
    EXPECT_EQ(gridA->getLastDragEffect(), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_EQ(names(), (std::vector<std::string>{"Mode", "Control"}));
    // Unlike moving registers between groups, changing the order of the groups does not count as a
    // modification.
    EXPECT_EQ(gridA->modified, modifiedBefore);

    // A register row and a group row together start no drag.
    gridA->reloadOpen();
    gridA->select({rowsA[0]});
    // Adds the group row to the selected register row, which makes the mixed selection.
    gridA->getTreeCtrl().selectEntry(Object(groups[1]), true, false);
    gridA->beginDrag(Zfw::Ctrl::ButtonLeft);
    // The drag before left move as the last effect. Finding -1 now shows that beginDrag resets the
    // value even when it starts no drag.
    EXPECT_EQ(gridA->getLastDragEffect(), static_cast<DROPEFFECT>(-1));
    EXPECT_EQ(names(), (std::vector<std::string>{"Mode", "Control"}));
}

} // namespace
