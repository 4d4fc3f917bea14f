// The library's string, text measuring, pen and font caches, the rulers drawn on a memory
// context, and the controllers without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Printers.h"
#include "zfw/graph/FontFactory.h"
#include "zfw/graph/GraphCtrlController.h"
#include "zfw/graph/PenFactory.h"
#include "zfw/graph/Ruler.h"
#include "zfw/graph/String.h"
#include "zfw/graph/TextGeometryEngine.h"

using namespace Zfw::Graph;

namespace {

TEST(GraphStringTest, DecimalsAfterBlanks)
{
    struct Case {
        const wchar_t* text;
        bool result;
        unsigned long value; // from 777
    } cases[] = {
        {L"  42", true, 42},
        {L" 4x", false, 4},
        {L"   ", false, 777},
        {L"", false, 777},
        {L"\t 0", true, 0},
        {L"4294967297", true, 1}, // 32 bits, wrapping without a check
        {L"12 ", false, 12},
    };
    for (const Case& c : cases) {
        unsigned long value = 777;
        string text(std::wstring(c.text));
        EXPECT_EQ(c.result, text.convertDecimalToUnsignedInt(value)) << text.convertToANSI();
        EXPECT_EQ(c.value, value) << text.convertToANSI();
    }
}

TEST(GraphStringTest, TheOperationsItSharesWithTheTreeList)
{
    string text(std::wstring(L"a;b,c"));
    EXPECT_EQ(3, text.find_one_of(2, string(std::wstring(L",;"))));
    EXPECT_EQ(1, text.find_one_of(string(std::wstring(L",;"))));
    EXPECT_EQ(-1, text.find_one_of(string(std::wstring(L"xyz"))));
    EXPECT_EQ(4, text.findWChar(L'c'));
    EXPECT_EQ(-1, text.findWChar(5, L'a'));
    EXPECT_EQ(string(std::wstring(L"b,c")), string(text, 2, 100));
    EXPECT_TRUE(string(text, 5, 1).empty());
    EXPECT_EQ(nullptr, string::ms_EMPTY_STRING.getTextWPtr());
    EXPECT_EQ(2u, string::ms_NEW_LINE_SYMBOLS_STRING.size());
    EXPECT_EQ(L'\n', string::ms_NEW_LINE_SYMBOLS_STRING[0]);
    EXPECT_EQ(L'9', string::ms_9);
    string copy;
    copy = "Node 1";
    EXPECT_EQ("Node 1", copy.convertToANSI());
    copy = copy;
    EXPECT_EQ(6u, copy.size());
    EXPECT_TRUE(string(std::wstring(L"ab")) < string(std::wstring(L"abc")));
}

TEST(TextGeometryTest, MeasuresWithAndWithoutAContext)
{
    Fonts::LOGFont description(24, 700, true, "Arial");
    CFont* font = Fonts::FontFactory::getFont(description);
    string text(std::wstring(L"Chip"));
    CSize own = TextSize::TextGeometryEngine::getTextSize(nullptr, font, text);
    EXPECT_GT(own.cx, 0);
    EXPECT_GT(own.cy, 0);
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    EXPECT_EQ(own, TextSize::TextGeometryEngine::getTextSize(&dc, font, text));
    CSize plain = TextSize::TextGeometryEngine::getTextSize(&dc, nullptr, text);
    EXPECT_NE(own, plain); // the context's own font
    EXPECT_EQ(0, TextSize::TextGeometryEngine::getTextSize(nullptr, nullptr, string()).cx);
    ::DeleteDC(dc.Detach());
}

TEST(PenFactoryTest, OnePenPerDescription)
{
    struct Case {
        Pens::LOGPen first, second;
        bool same;
    } cases[] = {
        {{0, 1, RGB(1, 2, 3)}, {0, 1, RGB(1, 2, 3)}, true},
        {{0, 1, RGB(1, 2, 3)}, {0, 1, RGB(1, 2, 4)}, false},
        {{0, 1, RGB(1, 2, 3)}, {0, 2, RGB(1, 2, 3)}, false},
        {{0, 1, RGB(1, 2, 3)}, {5, 1, RGB(1, 2, 3)}, true}, // the style is always solid
    };
    for (const Case& c : cases) {
        CPen* a = Pens::PenFactory::getPen(c.first);
        CPen* b = Pens::PenFactory::getPen(c.second);
        EXPECT_EQ(c.same, a == b);
        LOGPEN made{};
        ::GetObjectA(a->GetSafeHandle(), sizeof(made), &made);
        EXPECT_EQ(static_cast<UINT>(PS_SOLID), made.lopnStyle);
        EXPECT_EQ(c.first.colour, made.lopnColor);
    }
}

TEST(FontFactoryTest, DescriptionsCompareItalicAsABooleanAndFacesCaseSensitively)
{
    Fonts::LOGFont arial(12, 400, false, "Arial");
    LOGFONTA italic = Fonts::LOGFont(12, 400, true, "Arial");
    italic.lfItalic = 7;
    EXPECT_TRUE(Fonts::LOGFont(12, 400, true, "Arial") == italic);
    EXPECT_FALSE(arial == Fonts::LOGFont(12, 400, false, "arial"));
    EXPECT_EQ(FF_SWISS, static_cast<LOGFONTA>(arial).lfPitchAndFamily);
    // Longer names are cut to 31 characters.
    Fonts::LOGFont longName(12, 400, false, "A very long face name of more than thirty one characters");
    EXPECT_EQ(31u, std::strlen(longName.face));
    EXPECT_EQ(Fonts::FontFactory::getFont(arial), Fonts::FontFactory::getFont(Fonts::LOGFont(12, 400, false, "Arial")));
    EXPECT_NE(Fonts::FontFactory::getFont(arial), Fonts::FontFactory::getFont(Fonts::LOGFont(13, 400, false, "Arial")));
}

// A ruler drawn on a memory context: tick columns in the tick colour, labels in their own.
class RulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HDC screen = ::GetDC(nullptr);
        dc.Attach(::CreateCompatibleDC(screen));
        bitmap.Attach(::CreateCompatibleBitmap(screen, 400, 400));
        ::ReleaseDC(nullptr, screen);
        previous = ::SelectObject(dc, bitmap);
        rulers.create(&dc);
        rulers.resize(300, 200);
        rulers.setShown(true);
    }
    void TearDown() override { ::SelectObject(dc, previous); }

    void draw(unsigned long zoom, long offset)
    {
        rulers.setZoom(zoom);
        rulers.setOffset(true, offset);
        rulers.draw(&dc);
    }
    COLORREF at(int x, int y) { return ::GetPixel(dc, x, y); }
    // Label text in its colour (or blended from it) somewhere in the columns.
    bool labelIn(int left, int right)
    {
        for (int x = left; x < right; ++x)
            for (int y = 0; y < 14; ++y)
                if (COLORREF c = at(x, y); c != RGB(0xC0, 0xC0, 0xC0) && c != RGB(0, 0xFF, 0))
                    return true;
        return false;
    }

    CDC dc;
    CBitmap bitmap;
    HGDIOBJ previous = nullptr;
    RulersPair rulers;
};

TEST_F(RulerTest, TicksFollowTheZoomAndTheOffset)
{
    const COLORREF tick = RGB(0, 0xFF, 0), ground = RGB(0xC0, 0xC0, 0xC0);
    // Zoom 100: 32 pixels apart, every eighth the whole thickness, labels 0, 64, 128 on even ticks.
    draw(100, 0);
    EXPECT_EQ(tick, at(18, 0));  // tick 0 from the outer edge
    EXPECT_EQ(tick, at(50, 17)); // tick 1 from depth 14
    EXPECT_EQ(ground, at(50, 13));
    EXPECT_EQ(tick, at(82, 9)); // tick 2 from depth 9
    EXPECT_EQ(ground, at(82, 8));
    EXPECT_EQ(tick, at(146, 4)); // tick 4 from depth 4
    EXPECT_EQ(ground, at(66, 17)); // between ticks
    EXPECT_TRUE(labelIn(85, 110));  // "64" after tick 2
    EXPECT_FALSE(labelIn(53, 80)); // odd ticks have none
    // Zoom 50: 16 pixels apart, the same labels.
    draw(50, 0);
    EXPECT_EQ(tick, at(34, 17));
    EXPECT_EQ(tick, at(50, 9));
    EXPECT_EQ(ground, at(42, 17));
    // Offset 40 at zoom 100: the first tick is index 2 (label "64"), 24 pixels after the corner.
    draw(100, 40);
    EXPECT_EQ(tick, at(42, 9));
    EXPECT_EQ(ground, at(42, 8));
    EXPECT_EQ(ground, at(18, 17));
    EXPECT_TRUE(labelIn(45, 70));
    // The left ruler: horizontal ticks down the left edge.
    EXPECT_EQ(tick, at(0, 18));
    EXPECT_EQ(tick, at(17, 50));
    EXPECT_EQ(ground, at(13, 50));
}

TEST_F(RulerTest, BandMarkerAndSettings)
{
    rulers.setBands(true, 100, 150, 0, 0);
    rulers.setMarkers(200, 0);
    RulerSettings top;
    top.ticks = RGB(255, 0, 0);
    top.marker = RGB(0, 0, 255);
    rulers.setSettings(&top, nullptr);
    draw(100, 0);
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), at(120, 2));
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), at(151, 15));
    EXPECT_EQ(RGB(0, 0, 255), at(200, 5));
    EXPECT_EQ(RGB(255, 0, 0), at(18, 5));   // the new tick pen
    EXPECT_EQ(RGB(0, 0xFF, 0), at(0, 18));  // the left ruler keeps its own
    EXPECT_EQ(18, rulers.getThickness());
    // A zoom that makes the step 0 leaves the ruler without ticks.
    draw(1, 0);
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), at(18, 5));
}

// A controller without a window: the control exists and answers what needs no window.
class BareController : public GraphCtrlControllerCmd {
public:
    void onGetListOfTopEntries(std::list<EntryRef>*&) override {}
    void onGetListOfDocsConnections(std::list<ConnectionRef>*&) override {}
    void getConnectionsOfPoint(CPoint, std::list<ConnectionRef>*&) override {}
};

TEST(ControllerTest, ControlWithoutAWindow)
{
    auto controller = std::make_unique<BareController>();
    GraphCtrl& control = controller->getGraphCtrl();
    EXPECT_EQ(controller.get(), control.getController());
    EXPECT_EQ(FALSE, controller->OnCmdMsg(4711, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(FALSE, controller->onCmdMsg(4711, CN_COMMAND, nullptr, nullptr));
    std::list<CPoint> way{CPoint(9, 9)};
    control.getConnectionWay(CPoint(1, 2), 5, CPoint(3, 4), 6, 7, way);
    EXPECT_EQ((std::list<CPoint>{CPoint(1, 2), CPoint(3, 4)}), way);
    std::list<EntryRef> entries(3);
    bool resorted = true;
    controller->onResortZOrder(entries, resorted);
    EXPECT_FALSE(resorted); // two or more: left to the control
    entries.resize(1);
    controller->onResortZOrder(entries, resorted);
    EXPECT_TRUE(resorted);
    EXPECT_EQ(0u, control.getSelectedEntryCount());
    EXPECT_FALSE(control.getFocusEntry());
}

} // namespace
