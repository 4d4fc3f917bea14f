// The main frame's drop target over a data source of file names and a document manager that
// records what it is asked to open: the order of the drop, a drop during a drop, projects,
// a name outside the ANSI code page, drags without files.
#include <afxole.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ImplDropTarget.h"
#include "ShellModule.h"
#include "TestComponents.h"
#include "NullDocManager.h"

using MdiShellTest::TestComponents;
using Lines = std::vector<std::string>;

namespace {

// A CF_HDROP block of wide names.
HGLOBAL fileDrop(const std::vector<std::wstring>& files)
{
    // The extra wchar_t is the empty name that ends a CF_HDROP list; every name brings its own
    // terminator as well. Names of 3 and 5 characters need 4 + 6 + 1 = 11 characters behind the
    // header.
    size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::wstring& file : files)
        size += (file.size() + 1) * sizeof(wchar_t);
    // GMEM_ZEROINIT supplies the closing empty name, which the copy loop below does not write.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    // pFiles is a byte offset from the start of the block, so the first name begins right behind
    // the header.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& file : files) {
        // The terminator is copied along with the name, and the step below skips both, so the next
        // name starts directly after it.
        std::memcpy(names, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
        names += file.size() + 1;
    }
    ::GlobalUnlock(block);
    return block;
}

// Documents are the names that do not end in ".kvp"; every call is logged, a document's first
// line read from the file when it exists. onOpen runs inside the first openDocument.
class RecordingDocuments : public MdiShellTest::NullDocManager {
public:
    explicit RecordingDocuments(Lines& log) : log(log) {}
    bool openProject(const char* path) override
    {
        log.push_back(std::string("project ") + path);
        return true;
    }
    bool openDocument(const char* path, bool addToProject) override
    {
        const std::string name(path);
        log.push_back("document " + name + (addToProject ? " +project" : ""));
        // The narrow path is opened just as it arrived, so a "read" line proves that it reaches a
        // real file. The made-up names under C:\\boards are not created here and are expected to
        // give no such line.
        if (std::FILE* file = std::fopen(path, "rb")) {
            // Zero-filled, so an empty file logs "read " with nothing behind it; fgets stores at
            // most 63 characters.
            char content[64] = {};
            std::fgets(content, sizeof content, file);
            std::fclose(file);
            log.push_back(std::string("read ") + content);
        }
        if (onOpen) {
            // Moved out and cleared before the call: a nested openDocument then finds onOpen empty
            // instead of running it again, and the local copy keeps the callable alive while it
            // runs.
            auto run = std::move(onOpen);
            onOpen = nullptr;
            run();
        }
        // The length is tested first because size() - 4 would wrap round for a shorter name and
        // compare would throw. False for "bench.kvp" makes the drop target go on to openProject
        // with the same path.
        return name.size() < 4 || name.compare(name.size() - 4, 4, ".kvp") != 0;
    }
    std::function<void()> onOpen;

private:
    Lines& log;
};

class DropTarget : public ::testing::Test {
protected:
    // Runs once for the suite; after that the tests vary just the documentManager held by
    // TestComponents.
    static void SetUpTestSuite() { Mdx::ShellModule::createComponentInstance(TestComponents::get().managerRef()); }

    void SetUp() override
    {
        target = new Mdx::ImplDropTarget;
        // The fixture's own reference, given back in TearDown, keeps target valid for the whole
        // test whatever the calls in between add and release.
        target->AddRef();
        documents = new RecordingDocuments(log);
        TestComponents::get().documentManager = documents.get();
    }
    void TearDown() override
    {
        // TestComponents outlives the test, so it must let go of this manager, which writes to the
        // fixture's log by reference.
        TestComponents::get().documentManager.reset();
        target->Release();
        // Gives back the reference that new left with the fixture; the interface pointers handed
        // to the tests depend on it.
        for (COleDataSource* source : sources)
            source->InternalRelease();
    }

    IDataObject* files(const std::vector<std::wstring>& names)
    {
        auto* source = new COleDataSource;
        source->CacheGlobalData(CF_HDROP, fileDrop(names));
        sources.push_back(source);
        // GetInterface adds no reference, so the pointer is good as long as the source stays in
        // sources, which is until TearDown.
        return static_cast<IDataObject*>(source->GetInterface(&IID_IDataObject));
    }
    // A source that offers text alone (eight zero bytes, an empty string), for drags in which the
    // target finds no file list.
    IDataObject* text()
    {
        auto* source = new COleDataSource;
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        source->CacheGlobalData(CF_TEXT, block);
        sources.push_back(source);
        return static_cast<IDataObject*>(source->GetInterface(&IID_IDataObject));
    }
    // Enters with data and drops it; the drop's answer. effect: what the enter answered.
    HRESULT dragAndDrop(IDataObject* data, DWORD* effect = nullptr)
    {
        // The effect goes in as what the source allows and comes back as the target's choice: COPY
        // when there are files, NONE when there are none.
        DWORD entered = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, target->DragEnter(data, MK_LBUTTON, POINTL{10, 10}, &entered));
        if (effect)
            *effect = entered;
        // MOVE is neither of the two answers the enter gives, so a Drop that wrote its effect
        // would be noticed.
        DWORD dropped = DROPEFFECT_MOVE;
        const HRESULT result = target->Drop(data, 0, POINTL{10, 10}, &dropped);
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), dropped);  // left as it came
        return result;
    }

    Mdx::ImplDropTarget* target = nullptr;
    Lines log;
    ztk::auto_ptr<RecordingDocuments> documents;
    std::vector<COleDataSource*> sources;
};

TEST_F(DropTarget, DroppedFilesOpenInTheirOrderAsDocumentsElseAsProjects)
{
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(S_OK, dragAndDrop(files({L"C:\\boards\\a.regs", L"C:\\boards\\bench.kvp", L"C:\\boards\\c.regs"}), &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    // The document manager is asked first for every name. It declines bench.kvp, which is then
    // opened as a project before c.regs has its turn: three document lines and one project line.
    EXPECT_EQ((Lines{"document C:\\boards\\a.regs", "document C:\\boards\\bench.kvp", "project C:\\boards\\bench.kvp",
                     "document C:\\boards\\c.regs"}),
              log);
    EXPECT_TRUE(target->getQueue().empty());
    EXPECT_FALSE(target->isBusy());
}

TEST_F(DropTarget, ADropWhileFilesOpenIsOpenedAfterThemInTheSameRun)
{
    IDataObject* second = files({L"C:\\boards\\x.regs", L"C:\\boards\\y.regs"});
    // Runs while the outer Drop is opening a.regs. The nested drop answers S_OK at once and just
    // leaves its paths in the queue.
    documents->onOpen = [&] {
        EXPECT_TRUE(target->isBusy());
        EXPECT_EQ(S_OK, dragAndDrop(second));
        log.push_back("nested drop done");
    };
    EXPECT_EQ(S_OK, dragAndDrop(files({L"C:\\boards\\a.regs", L"C:\\boards\\b.regs"})));
    // "nested drop done" stands before b.regs, so the inner call opened nothing itself; the outer
    // run takes x and y after its own files.
    EXPECT_EQ((Lines{"document C:\\boards\\a.regs", "nested drop done", "document C:\\boards\\b.regs",
                     "document C:\\boards\\x.regs", "document C:\\boards\\y.regs"}),
              log);
}

TEST_F(DropTarget, ANameOutsideTheAnsiCodePageOpensTheSameFile)
{
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    // GetTempPathW ends its answer with a backslash. The name mixes Cyrillic, Greek and Chinese
    // letters; a code page that lacks one of them would turn it into '?' in a plain conversion.
    const std::wstring path = std::wstring(folder) + L"\u0416\u03a9 board \u4e2d.regs";
    {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ::WriteFile(file, "wide name", 9, &written, nullptr);
        ::CloseHandle(file);
    }
    EXPECT_EQ(S_OK, dragAndDrop(files({path})));
    ::DeleteFileW(path.c_str());
    // The second line exists only if the narrow name could be opened. Asserted, because both
    // entries are indexed below.
    ASSERT_EQ(2u, log.size()) << (log.empty() ? "" : log[0]);
    // rfind from position 0 tests the start of the line. The path behind it is not compared, as
    // its narrow form may differ from the wide one.
    EXPECT_EQ(0u, log[0].rfind("document ", 0));
    EXPECT_EQ(std::string::npos, log[0].find('?')) << log[0];  // never a lossy name
    EXPECT_EQ("read wide name", log[1]);
}

TEST_F(DropTarget, DragsWithoutFilesAreRefusedAndOtherInterfacesAreNotServed)
{
    DWORD effect = DROPEFFECT_COPY;
    // The enter itself still answers S_OK and refuses through the effect; the drop is what fails.
    EXPECT_EQ(E_FAIL, dragAndDrop(text(), &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->DragOver(0, POINTL{1, 1}, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);

    // Entered with files, left, then dropped: not the held data any more.
    IDataObject* data = files({L"C:\\boards\\a.regs"});
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, target->DragEnter(data, 0, POINTL{1, 1}, &effect));
    // Set to NONE so that the COPY expected next must come from DragOver, which repeats the answer
    // of the enter.
    effect = DROPEFFECT_NONE;
    EXPECT_EQ(S_OK, target->DragOver(0, POINTL{2, 2}, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    EXPECT_EQ(S_OK, target->DragLeave());
    // The argument still carries a file name, yet the drop fails: after DragLeave the target does
    // not fall back on the data passed to Drop.
    EXPECT_EQ(E_FAIL, target->Drop(data, 0, POINTL{2, 2}, &effect));
    EXPECT_TRUE(log.empty());

    // A non-null start value shows that a refused QueryInterface clears the pointer, as COM
    // demands.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, target->QueryInterface(IID_IDataObject, &object));
    EXPECT_EQ(nullptr, object);
    ASSERT_EQ(S_OK, target->QueryInterface(IID_IDropTarget, &object));
    EXPECT_EQ(static_cast<IDropTarget*>(target), object);
    // Balances the reference QueryInterface added; without it the target would survive the Release
    // in TearDown.
    static_cast<IUnknown*>(object)->Release();
}

TEST_F(DropTarget, WithoutADocumentManagerThePathsWaitForTheNextDrop)
{
    TestComponents::get().documentManager.reset();
    // The drop succeeds although nothing can be opened; the path stays in the queue.
    EXPECT_EQ(S_OK, dragAndDrop(files({L"C:\\boards\\a.regs"})));
    EXPECT_EQ(1u, target->getQueue().size());
    TestComponents::get().documentManager = documents.get();
    EXPECT_EQ(S_OK, dragAndDrop(files({L"C:\\boards\\b.regs"})));
    // b.regs is queued behind the waiting a.regs, and one run opens both in that order.
    EXPECT_EQ((Lines{"document C:\\boards\\a.regs", "document C:\\boards\\b.regs"}), log);
}

} // namespace
