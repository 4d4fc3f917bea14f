// The register transfers' test world: a chip database of the test's own (two chips, their
// registers naming their chip's object by "ParentElectronicComponent", one register without it;
// categories "Control" of A_CTRL and A_STAT, "Mode" of B_MODE),
// three projects of CKavrel.exe (A: both chips; B: chip A twice and chip B; C: chip B only), and
// grids over them in one visible window under Xvfb.
#pragma once

#include "GridTestHost.h"

#include <CKavrel7Pointers.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace transfertest {

using gridtest::GridHost;
using gridtest::Object;
using KavrelCtrls::Register;
using KavrelCtrls::RegisterEntry;

struct Project {
    IKV_ProjectPtr project;
    std::vector<IKV_ElectronicComponentPtr> chips; // in creation order
};

// Set up once by the environment.
Project& projectA();
Project& projectB();
Project& projectC();

CWnd& hostWindow();

IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid);
// A register of the fixture database with the chip's register accessor.
ztk::auto_ptr<Register> registerOf(const wchar_t* uid, const IKV_ElectronicComponentPtr& chip);
std::wstring instanceIdOf(const IKV_ElectronicComponentPtr& chip);
std::wstring instanceIdOf(const ztk::auto_ptr<Register>& reg);
std::string uidOf(const ztk::auto_ptr<Register>& reg);

// A grid of a project in a rectangle of the host window.
class TransferGrid : public GridHost {
public:
    TransferGrid(const Project& owner, CRect place);
    // Shows the registers (one group) and returns their rows.
    RegisterEntry::Rows show(const std::vector<ztk::auto_ptr<Register>>& registers);
    // Reloads the tree with every group open.
    void reloadOpen();
    RegisterEntry::Rows rows() const;
    // Database uid and chip instance of every row, in order.
    std::vector<std::string> uids() const;
    void select(const RegisterEntry::Rows& rows);
    void command(unsigned int id);
    // The command's update handler: 1 enabled, 0 disabled.
    int enabled(unsigned int id);
    HWND treeWindow() { return getTreeCtrl().getWnd()->GetSafeHwnd(); }

    using RegistersCtrl::add_registers;
};

// Text put on the clipboard under a format name, and read back.
void putClipboardText(const char* format, const std::string& text);
std::string clipboardText(const char* format);

} // namespace transfertest
