// The OLE drag-and-drop wrappers within one process: sources refuse invalid formats, a drop
// target's handlers get the data as an OleDataObject that reads bytes by format name, and the
// effect a handler proposes is fitted to what the source allows.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Zfw/Mfc/OleDragDrop.h"

using Zfw::Mfc::OleDataObject;
using Zfw::Mfc::OleDataSource;
using Zfw::Mfc::OleDropTarget;

namespace {

// Source and target meet through this name alone: Windows gives the same format number each time
// it is registered.
const char* const kFormat = "KavrelTest.DragBytes";

// Proposes a fixed effect and keeps what the drop read.
class ProbeTarget : public OleDropTarget {
public:
    DROPEFFECT proposed = DROPEFFECT_COPY;
    std::string dropped;
    // Starts as true, so a drop that never reaches OnDrop fails the check instead of passing it by
    // chance.
    bool otherFormatOffered = true;
    int leaves = 0;
    DROPEFFECT dropEffect = DROPEFFECT_NONE;

    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return proposed; }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return proposed; }
    void OnDragLeave(CWnd*) override { ++leaves; }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint) override
    {
        // The signature is MFC's, but the wrapper passes its own data object through it. The cast
        // depends on that.
        auto* named = static_cast<OleDataObject*>(data);
        dropEffect = effect;
        // Asks in both ways: a format the source does not hold must be reported as absent, and
        // reading it must give null.
        otherFormatOffered = named->isDataAvailable("KavrelTest.Other") || named->getData("KavrelTest.Other");
        if (!named->isDataAvailable(kFormat))
            return FALSE;
        const auto* bytes = static_cast<const char*>(named->getData(kFormat));
        // Read as a C string, so a source has to put the terminating zero into its data too.
        dropped = bytes ? bytes : "";
        return TRUE;
    }
};

class OleDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, since registering a drop target needs OLE initialised on this thread.
        // The registration also needs a real window, which is therefore created before it.
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "drop", WS_POPUP | WS_VISIBLE, CRect(10, 10, 210, 110), nullptr, 0));
        ASSERT_TRUE(target.Register(&window));
        // Borrowed from the target, without a reference of its own, so nothing releases it. It is
        // valid as long as target lives.
        dropTarget = static_cast<IDropTarget*>(static_cast<void*>(target.GetInterface(&IID_IDropTarget)));
        ASSERT_NE(dropTarget, nullptr);
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the registration goes while its window still exists,
        // and OLE is shut down last.
        target.Revoke();
        window.DestroyWindow();
        ::OleUninitialize();
    }

    // Enter, then drop with the allowed effects; the performed effect.
    DWORD drop(IDataObject* data, DWORD allowed)
    {
        // Screen coordinates, inside the window that spans 10,10 to 210,110.
        POINTL point{60, 40};
        DWORD effect = allowed;
        EXPECT_EQ(S_OK, dropTarget->DragEnter(data, 0, point, &effect));
        // The effect goes in as what the source allows and comes back as what was chosen.
        // DragEnter has overwritten it, so it is set again before Drop.
        effect = allowed;
        EXPECT_EQ(S_OK, dropTarget->Drop(data, 0, point, &effect));
        return effect;
    }

    CWnd window;
    ProbeTarget target;
    IDropTarget* dropTarget = nullptr;
};

TEST(OleDataSourceTest, InvalidFormatsThrowCodeOne)
{
    // The plus sign turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not share one list.
    for (auto make : {+[] { OleDataSource source(0u); }, +[] { OleDataSource source(ztk::string("")); }}) {
        try {
            make();
            ADD_FAILURE() << "no exception";
        } catch (const OleDataSource::Exception& error) {
            EXPECT_EQ(OleDataSource::Exception::invalid_format, error.getCode());
        }
    }
    OleDataSource named{ztk::string(kFormat)};
    EXPECT_EQ(::RegisterClipboardFormatA(kFormat), named.getFormat());
    // An exception keeps its code through copies.
    OleDataSource::Exception original(OleDataSource::Exception::no_valid_format);
    OleDataSource::Exception copy(original);
    EXPECT_EQ(2, copy.getCode());
}

TEST_F(OleDrop, HandlerReadsTheBytesByFormatName)
{
    OleDataSource source{ztk::string(kFormat)};
    const char bytes[] = "register dump";
    // sizeof includes the terminating zero on which the reading side relies.
    source.putData(bytes, sizeof bytes);
    auto* data = static_cast<IDataObject*>(static_cast<void*>(source.GetInterface(&IID_IDataObject)));
    ASSERT_NE(data, nullptr);

    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), drop(data, DROPEFFECT_COPY | DROPEFFECT_MOVE));
    EXPECT_EQ("register dump", target.dropped);
    EXPECT_FALSE(target.otherFormatOffered);
}

TEST_F(OleDrop, ProposedEffectIsFittedToTheAllowedOnes)
{
    OleDataSource source{ztk::string(kFormat)};
    source.putData("x", 2);
    auto* data = static_cast<IDataObject*>(static_cast<void*>(source.GetInterface(&IID_IDataObject)));
    struct Case {
        DROPEFFECT proposed;
        DWORD allowed;
        DWORD performed;
    };
    // An allowed proposal stands. A copy that is not allowed becomes a move or a link, whichever
    // the source offers, and a move becomes a copy. A link has no substitute here and ends as no
    // effect.
    const Case cases[] = {
        {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {DROPEFFECT_COPY, DROPEFFECT_LINK, DROPEFFECT_LINK},
        {DROPEFFECT_MOVE, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {DROPEFFECT_LINK, DROPEFFECT_COPY, DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        target.proposed = c.proposed;
        // Cleared so that an effect left from the previous case cannot satisfy the check.
        target.dropEffect = DROPEFFECT_NONE;
        EXPECT_EQ(c.performed, drop(data, c.allowed)) << c.proposed << " against " << c.allowed;
        if (c.performed != DROPEFFECT_NONE)
            EXPECT_EQ(c.performed, target.dropEffect);
    }
    // Nothing left to do: the drop is a leave.
    EXPECT_EQ(1, target.leaves);
}

TEST_F(OleDrop, EnterProposesAndLeaveTellsTheHandler)
{
    OleDataSource source{ztk::string(kFormat)};
    source.putData("y", 2);
    auto* data = static_cast<IDataObject*>(static_cast<void*>(source.GetInterface(&IID_IDataObject)));
    POINTL point{60, 40};
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, dropTarget->DragEnter(data, 0, point, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    EXPECT_EQ(S_OK, dropTarget->DragLeave());
    EXPECT_EQ(1, target.leaves);
}

} // namespace
