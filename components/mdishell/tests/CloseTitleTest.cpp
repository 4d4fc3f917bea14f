// The main window's title parts, its placement text in the settings, and the close sequence
// over fake components in a real component manager.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CloseSequence.h"
#include "FrameSettings.h"
#include "TitleParts.h"
#include "Zcm/Interfaces.h"
#include "Zfw/DocumentTemplate.h"
#include "Zfw/Interfaces.h"
#include "Zfw/Project.h"

namespace {

using Lines = std::vector<std::string>;

// Parts added as 300, 200, 250 come out as 300, 250, 200. The second 250 lands behind "Board", and
// 999 moves to the front although it was added last.
TEST(TitleParts, HighestOrderFirstAndEqualOrdersAsAdded)
{
    Mdx::TitleParts parts;
    parts.add(300, "Project");
    parts.add(200, "Shell Bench");
    parts.add(250, "Board");
    EXPECT_EQ("Project - Board - Shell Bench", std::string(parts.joined().c_str()));
    parts.add(250, "Second");
    parts.add(999, "First");
    EXPECT_EQ("First - Project - Board - Second - Shell Bench", std::string(parts.joined().c_str()));
    parts.clear();
    EXPECT_TRUE(parts.joined().empty());
}

TEST(WindowPlacement, TenNumbersRoundTripAndAnythingElseIsNoPlacement)
{
    // Each field gets a value of its own where it can, so that two swapped numbers in the text
    // would show.
    WINDOWPLACEMENT placement{};
    placement.flags = WPF_RESTORETOMAXIMIZED;
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.ptMinPosition = {-1, -1};
    placement.ptMaxPosition = {-8, -8};
    placement.rcNormalPosition = {10, 20, 810, 620};
    const ztk::string text = Mdx::FrameSettings::windowPlacementText(placement);
    // The text follows the structure from flags onwards: WPF_RESTORETOMAXIMIZED is 2,
    // SW_SHOWMAXIMIZED is 3, then come the two points and the rectangle. The length is not stored.
    EXPECT_EQ("2,3,-1,-1,-8,-8,10,20,810,620", std::string(text.c_str()));
    WINDOWPLACEMENT read{};
    ASSERT_TRUE(Mdx::FrameSettings::parseWindowPlacement(text, read));
    // The parser has to fill in the length itself: three 4-byte fields, two 8-byte points and a
    // 16-byte rectangle make 44.
    EXPECT_EQ(44u, read.length);
    // Compares the 40 bytes after length, which stays 0 in placement and would differ.
    EXPECT_EQ(0, std::memcmp(&placement.flags, &read.flags, sizeof read - sizeof read.length));

    // In turn: no text, nine numbers, eleven numbers, a trailing letter, a leading letter, and ten
    // numbers with the wrong separator.
    for (const char* refused : {"", "2,3,-1,-1,-8,-8,10,20,810", "2,3,-1,-1,-8,-8,10,20,810,620,5",
                                "2,3,-1,-1,-8,-8,10,20,810,620x", "a,3,-1,-1,-8,-8,10,20,810,620", "2;3;4;5;6;7;8;9;10;11"})
        EXPECT_FALSE(Mdx::FrameSettings::parseWindowPlacement(refused, read)) << refused;
}

// Stored settings come from outside: every mutation of a valid text parses or is refused.
TEST(WindowPlacement, MutatedTextsParseOrAreRefused)
{
    const std::string valid = "0,1,-1,-1,-1,-1,22,22,1046,790";
    const std::string alphabet = "0123456789,-+ x\t";
    // The fixed seed makes each run try the same texts, so a failure can be repeated. Plain
    // remainders are used because the results of the library's distributions differ between
    // implementations.
    std::mt19937 random(86);
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            // The test for an empty text avoids a remainder by zero. As the position is below the
            // size, an insertion goes before an existing character and not after the last one.
            const size_t at = text.empty() ? 0 : random() % text.size();
            switch (random() % 3) {
            case 0:
                if (!text.empty())
                    text.erase(at, 1);
                break;
            case 1:
                text.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            default:
                if (!text.empty())
                    text[at] = alphabet[random() % alphabet.size()];
                break;
            }
        }
        WINDOWPLACEMENT read{};
        if (Mdx::FrameSettings::parseWindowPlacement(text.c_str(), read)) {
            // Either outcome is accepted; a text that parses must still have given a complete
            // structure, and the text is printed when it has not.
            EXPECT_EQ(44u, read.length) << text;
        }
    }
}

// A component that records what the close asks of it in a shared list.
class Component : public Zcm::ClassFactory {
public:
    Component(std::string name, Lines& log) : name(std::move(name)), log(log) {}
    // The answers this component gives during the close; a test flips one to steer the sequence.
    // hasInfo and servesTemplates decide whether the interface is there at all, the others what it
    // answers.
    bool mayClose = true, mayShutDown = true, hasInfo = true, closesDocuments = true, servesTemplates = false;

    // Defined further down, since it creates the interface classes that themselves need the
    // complete Component.
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;

    std::string name;
    // One list shared by all components and the frame, so the order of calls between them can be
    // checked. It has to outlive the component.
    Lines& log;
};

class Info : public Zcm::IComponentInfo {
public:
    explicit Info(Component& owner) : owner(owner) {}
    const char* getName() override { return owner.name.c_str(); }
    const char* getDescription() override { return ""; }
    Zcm::Version getVersion() override { return {}; }
    unsigned long getId() override { return 0; }
    unsigned long getModuleValue() override { return 0; }
    bool initialize() override { return note("initialize", true); }
    bool shutdown() override { return note("shutdown", owner.mayShutDown); }
    bool queryClose() override { return note("queryClose", owner.mayClose); }

private:
    bool note(const std::string& what, bool answer)
    {
        // Logged before the answer is given, so a refused call appears in the list as well.
        owner.log.push_back(owner.name + " " + what);
        return answer;
    }
    Component& owner;
};

class Recipient : public Zcm::INotifyRecipient {
public:
    explicit Recipient(Component& owner) : owner(owner) {}
    bool notify(unsigned long code, const char*) override
    {
        // Eight hex digits and the terminating zero take 9 of the 16 characters.
        char text[16];
        std::snprintf(text, sizeof text, "%08lX", code);
        owner.log.push_back(owner.name + " notify " + text);
        return true;
    }

private:
    Component& owner;
};

// Offers no templates at all; closeAllDocuments is the one call that leaves a line in the log.
class Templates : public Zfw::ITemplateContainer {
public:
    explicit Templates(Component& owner) : owner(owner) {}
    unsigned long getDocTemplatesNumber() override { return 0; }
    ztk::auto_ptr<Zfw::DocumentTemplate> getDocTemplate(unsigned long) override { return {}; }
    unsigned long getProjectTemplatesNumber() override { return 0; }
    ztk::auto_ptr<Zfw::ProjectTemplate> getProjectTemplate(unsigned long) override { return {}; }
    unsigned long getExtraTemplatesNumber() override { return 0; }
    ztk::auto_ptr<ztk::ref_obj> getExtraTemplate(unsigned long) override { return {}; }
    ztk::auto_ptr<Zfw::DocumentTemplate> findDocTemplate(const char*) override { return {}; }
    ztk::auto_ptr<Zfw::ProjectTemplate> findProjectTemplate(const char*) override { return {}; }
    ztk::auto_ptr<ztk::ref_obj> findExtraTemplate(const char*) override { return {}; }
    void runURL(const char*) override {}
    bool closeAllDocuments() override
    {
        owner.log.push_back(owner.name + " closeAllDocuments");
        return owner.closesDocuments;
    }

private:
    Component& owner;
};

ztk::auto_ptr<Zcm::Interface> Component::createInterface(unsigned long id)
{
    if (id == Zcm::IComponentInfo::ID && hasInfo)
        return new Info(*this);
    if (id == Zcm::INotifyRecipient::ID && name == "a")
        return new Recipient(*this);  // one listener shows the broadcasts once
    if (id == Zfw::ITemplateContainer::ID && servesTemplates)
        return new Templates(*this);
    // An empty pointer stands for an interface the component does not have.
    return {};
}

class Frame : public Mdx::CloseSequence::Frame {
public:
    explicit Frame(Lines& log) : log(log) {}
    void closeWorksheetWindows() override { log.push_back("frame closes windows"); }
    void saveSettings() override { log.push_back("frame saves settings"); }
    Lines& log;
};

class CloseSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the manager and parts hold each component, so a test can still change its flags
        // after it was added. The order a, b, c matters: the close asks and shuts down from c back
        // to a.
        for (const char* name : {"a", "b", "c"}) {
            ztk::auto_ptr<Component> component(new Component(name, log));
            components->addFactory(component);
            parts.push_back(component);
        }
        parts[1]->servesTemplates = true;
    }
    bool close() { return Mdx::CloseSequence::run(*components, frame); }

    // The log is declared first because the frame and the components keep references to it;
    // members are destroyed in reverse order, so it goes last.
    Lines log;
    Frame frame{log};
    ztk::auto_ptr<Zcm::CompMgrImp> components{new Zcm::CompMgrImp};
    std::vector<ztk::auto_ptr<Component>> parts;
};

TEST_F(CloseSequenceTest, AsksThenClosesDocumentsThenShutsDownLastLoadedFirst)
{
    parts[0]->hasInfo = false;  // neither blocks nor is asked
    EXPECT_TRUE(close());
    // The parentheses around the list keep its commas from splitting the macro's arguments.
    EXPECT_EQ((Lines{"c queryClose", "b queryClose", "a notify CAA1BC41", "b closeAllDocuments", "frame closes windows",
                     "c shutdown", "b shutdown", "frame saves settings"}),
              log);
}

// c agrees, b refuses, and a is not asked any more. The missing notify line shows that a was not
// told of a close that does not happen.
TEST_F(CloseSequenceTest, ARefusalToCloseStopsBeforeAnyNotification)
{
    parts[1]->mayClose = false;
    EXPECT_FALSE(close());
    EXPECT_EQ((Lines{"c queryClose", "b queryClose"}), log);
}

// All three agree to close, but b keeps a document open. The log then ends with a second
// notification under another code, with no shutdown and without the frame closing its windows or
// saving.
TEST_F(CloseSequenceTest, ADocumentThatStaysOpenReactivatesAndLeavesEveryComponentRunning)
{
    parts[1]->closesDocuments = false;
    EXPECT_FALSE(close());
    EXPECT_EQ((Lines{"c queryClose", "b queryClose", "a queryClose", "a notify CAA1BC41", "b closeAllDocuments",
                     "a notify CB21AA45"}),
              log);
}

TEST_F(CloseSequenceTest, ARefusedShutdownBringsBackTheComponentsAlreadyShutDown)
{
    parts[0]->mayShutDown = false;
    EXPECT_FALSE(close());
    // The last five lines cover the shutdown and its undoing. c and b have shut down when a
    // refuses; they are initialised again in reverse, b before c, and a is not, since it never
    // stopped.
    const Lines tail(log.end() - 5, log.end());
    EXPECT_EQ((Lines{"c shutdown", "b shutdown", "a shutdown", "b initialize", "c initialize"}), tail);

    // Without a template container nothing is closed by the shell and the close goes on.
    log.clear();
    // The second run uses the same components, which also shows that a close can succeed after a
    // refused one.
    parts[0]->mayShutDown = true;
    parts[1]->servesTemplates = false;
    EXPECT_TRUE(close());
    EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "b closeAllDocuments"));
}

} // namespace
