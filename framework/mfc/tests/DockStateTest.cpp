/*
 * Tests how DockState turns a profile domain and a name into a section, tracks whether a layout
 * was loaded, and compares states. FakeProxy takes the place of the storage and the frame:
 * DockState calls it, it records the sections and returns preset answers, and the tests then look
 * at both sides. The last test checks the plain WindowStyles value type.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "Zfw/Mfc/DockState.h"
#include "Zfw/Mfc/WindowStyles.h"

using Zfw::Mfc::DockState;

namespace {

// Records the sections it is given; load answers as the test says.
class FakeProxy : public DockState::Proxy {
public:
    bool load(const ztk::string& section) override
    {
        sections.push_back("load " + section);
        return onLoad();
    }
    bool save(const ztk::string& section) override
    {
        sections.push_back("save " + section);
        return true;
    }
    // getState and setState answer differently, so a swapped or made-up result would show.
    bool getState(CWnd* frame) override { return frame == nullptr; }
    bool setState(CWnd*) override { return false; }
    bool createDefault() override
    {
        ++defaults;
        return createDefaultResult;
    }

    std::function<bool()> onLoad = [] { return true; };
    std::vector<ztk::string> sections;
    int defaults = 0;
    bool createDefaultResult = false;
};

// The proxy comes first because the state is built from its pointer; members are initialised in
// declaration order.
struct States {
    ztk::auto_ptr<FakeProxy> proxy{new FakeProxy};
    ztk::auto_ptr<DockState> state{new DockState(proxy.get())};
};

std::vector<ztk::string> bars(const DockState& state)
{
    return {state.getBarsBegin(), state.getBarsEnd()};
}

} // namespace

TEST(DockState, FreshStatesAreInitialAndEqual)
{
    States a, b;
    EXPECT_TRUE(a.state->isInitial());
    EXPECT_TRUE(bars(*a.state).empty());
    EXPECT_EQ(a.state->getSection(), "");
    EXPECT_TRUE(*a.state == *b.state);
    EXPECT_FALSE(a.state->areDefaultToolBarsDisabled());
}

TEST(DockState, LoadAndSaveBuildTheSectionFromDomainAndName)
{
    States s;
    EXPECT_TRUE(s.state->load("Debug"));
    // The domain is still empty here, which leaves nothing between the backslash and the dot; with
    // the domain "MdiShell" the same name gives ControlBars\MdiShell.Debug.
    EXPECT_EQ(s.state->getSection(), "ControlBars\\.Debug");
    EXPECT_FALSE(s.state->isInitial());

    s.state->setProfileDomain("MdiShell");
    EXPECT_TRUE(s.state->save("Debug"));
    EXPECT_TRUE(s.state->loadFromDefaultLocation());
    EXPECT_TRUE(s.state->saveToDefaultLocation());
    EXPECT_EQ(s.proxy->sections, (std::vector<ztk::string>{"load ControlBars\\.Debug", "save ControlBars\\MdiShell.Debug",
                                                           "load ControlBars\\MdiShell.Default",
                                                           "save ControlBars\\MdiShell.Default"}));

    // Equal only with the same section and loaded flag; the domain is not compared.
    States saved;
    saved.state->setProfileDomain("MdiShell");
    saved.state->save("Default");
    // s has been loaded, while this state has only been saved. Saving does not set the loaded
    // flag, so the two differ until the load below.
    EXPECT_FALSE(*saved.state == *s.state);
    saved.state->load("Default");
    EXPECT_TRUE(*saved.state == *s.state);
}

TEST(DockState, FailedOrRefusedLoadsLeaveTheStateInitial)
{
    struct Case {
        const char* what;
        std::function<bool()> onLoad;
    } cases[] = {
        {"false", [] { return false; }},
        {"load_exception", []() -> bool { throw DockState::load_exception("bad layout"); }},
    };
    for (const Case& c : cases) {
        States s;
        // A good load first takes the state out of initial, so the check below shows that the
        // failed load puts it back.
        s.state->load("Debug");
        s.proxy->onLoad = c.onLoad;
        EXPECT_FALSE(s.state->load("Debug")) << c.what;
        EXPECT_TRUE(s.state->isInitial()) << c.what;
    }

    // Other exceptions pass to the caller.
    States s;
    s.proxy->onLoad = []() -> bool { throw ztk::exception("disk"); };
    EXPECT_THROW(s.state->load("Debug"), ztk::exception);
}

TEST(DockState, SetInitialToolbarsAndFlags)
{
    States s, other;
    s.state->load("Debug");
    EXPECT_FALSE(s.state->setInitial()); // whatever createDefault answers
    EXPECT_TRUE(s.state->isInitial());
    // setInitial asked the proxy for its default layout exactly once.
    EXPECT_EQ(s.proxy->defaults, 1);
    EXPECT_TRUE(s.state->getState(nullptr));
    EXPECT_FALSE(s.state->setState(nullptr));

    s.state->addToolbar("Standard");
    s.state->addToolbar("Standard");
    other.state->addToolbar("Standard");
    // Repeated names are kept, in the order added.
    EXPECT_EQ(bars(*s.state), (std::vector<ztk::string>{"Standard", "Standard"}));

    HMODULE module = LoadLibraryA("zfwmfctest_strings.dll");
    ASSERT_NE(module, nullptr);
    auto addOwn = reinterpret_cast<void (*)(DockState*, unsigned int)>(GetProcAddress(module, "addOwnToolbar"));
    ASSERT_NE(addOwn, nullptr);
    // The DLL's export adds a toolbar by number, and 102 comes out as the name "Module Bar".
    addOwn(other.state.get(), 102);
    EXPECT_EQ(bars(*other.state), (std::vector<ztk::string>{"Standard", "Module Bar"}));

    States fresh;
    fresh.state->disableDefaultToolbars();
    EXPECT_TRUE(fresh.state->areDefaultToolBarsDisabled());
    // The disabled flag takes part in the comparison. The temporary lives until the end of this
    // full expression.
    EXPECT_FALSE(*fresh.state == *States().state);
}

TEST(DockState, NullProxyThrowsTheToolkitsNullPointerError)
{
    ztk::auto_ptr<DockState> state(new DockState(nullptr));
    // Caught by hand because EXPECT_THROW checks the class alone, while the type code and the
    // message matter here too.
    try {
        state->load("Debug");
        ADD_FAILURE() << "no exception";
    } catch (const ztk::memory_exception& e) {
        EXPECT_EQ(e.get_type(), static_cast<unsigned long>(ztk::memory_exception::null_pointer));
        EXPECT_NE(e.get_message().find("auto_ptr::operator->"), std::string::npos) << e.get_message();
    }
    EXPECT_THROW(state->setInitial(), ztk::memory_exception);
    EXPECT_TRUE(state->isInitial());
}

TEST(WindowStyles, DefaultZeroAndCopies)
{
    Zfw::Mfc::WindowStyles zero, styles(WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, 1);
    // The OR is zero only if all three fields are.
    EXPECT_EQ(zero.style | zero.exStyle | zero.closeDisabled, 0u);
    zero = styles;
    EXPECT_EQ(zero.style, static_cast<unsigned long>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(zero.exStyle, static_cast<unsigned long>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(zero.closeDisabled, 1u);
}
