// The register document load against the real core: a chip database of two chips (written
// into a temp application data folder before CKavrel.exe or the database start), a project of
// CKavrel.exe with both chips, documents of the module's template, scripted answers of the
// load's dialogs, and a watcher that answers the real dialogs of any thread of this process.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include "DocumentLoad.h"
#include "RegisterSheet.h"

#include "CKavrel7Pointers.h"
#include "Zcm/CompMgrImp.h"
#include "cmn/testing/TempFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace loadtest {

// Chip "CHIP-A" (uid chipA): CTRL at 0x10 with bit fields MODE 4-7, EN 3, LOW 0-7; STATUS at
// 0x20 (no bit fields); FIRST then SECOND at 0x30; TWIN at 0x40 then TWIN at 0x41. Chip
// "CHIP-B" (chipB): CTRL at 0x10, GAMMA at 0x50. Uids: a-ctrl, a-mode, a-en, a-low, a-status,
// a-first, a-second, a-twin1, a-twin2, b-ctrl, b-gamma.
extern const char* const kChipDatabase;

// The project of CKavrel.exe with both chips, made once for the program.
IKV_ProjectPtr project();
IKV_ElectronicComponentPtr chipA();
IKV_ElectronicComponentPtr chipB();
// A second project holding only its PC.
IKV_ProjectPtr projectWithoutChips();

IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid);

// The load's questions answered by the test: the mapping by a function (default: each name
// mapped to itself when it is a choice, else empty), the chip by a function giving its name
// (default "CHIP-A"), found in the project the load passes (the load's own apartment).
class ScriptedDialogs : public RegisterDocument::LoadDialogs {
public:
    std::function<bool(const std::vector<std::string>&, const std::vector<std::string>&, std::vector<std::string>&)> map;
    std::function<std::string()> choose;

    bool mapChips(const std::vector<std::string>& projectChips, const std::vector<std::string>& documentChips,
                  std::vector<std::string>& mapped) override;
    IKV_ElectronicComponentPtr askForChip(const IKV_ProjectPtr& project) override;
    void showError(const std::string& text) override { errors.push_back(text); }
    void showWarning(const std::string& text) override { warnings.push_back(text); }

    int mapCalls = 0;
    int chooseCalls = 0;
    std::vector<std::string> choices;
    std::vector<std::string> names;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Each register of the document as "<chip>:<uid>=<saved value>" ("<chip>:<uid>" without one).
std::vector<std::string> described(const RegisterDocument::RegisterSheet& document);

// Documents of the module's template over a component manager with the test shell.
class LoadTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RegisterDocument::RegisterSheet& newDocument(const std::string& path);
    // Writes the bytes to a file of the test's folder; the path.
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    std::string file(const std::string& name) const { return folder.file(name); }

    cmn::testing::TempFolder folder;
    ztk::auto_ptr<Zcm::CompMgrImp> manager;
    ztk::auto_ptr<Zcm::ClassFactory> factory;
    std::vector<ztk::auto_ptr<Zfw::DocumentTemplate>> templates;
    std::vector<ztk::auto_ptr<RegisterDocument::RegisterSheet>> documents;
};

// Answers every visible dialog of this process (any thread) by calling the handler on a
// thread of its own, once per dialog window; the handler ends the dialog. The destructor
// stops the watching.
class DialogWatcher {
public:
    explicit DialogWatcher(std::function<void(HWND)> handler);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;
    int answered() const { return count; }

private:
    static DWORD WINAPI run(void* self);
    std::function<void(HWND)> handler;
    HANDLE thread = nullptr;
    volatile bool stopping = false;
    volatile int count = 0;
};

// The texts of the window's "Static" children, joined by "|".
std::string staticTexts(HWND window);
std::string windowText(HWND window);
HWND childOfClass(HWND parent, const char* className);
// Polls the condition for up to the milliseconds.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000);

} // namespace loadtest
