// A chip component of the tests on the simulated board: its connector "conn" finds a factory
// of the PC (over a loaded plug-in), and links are added by their creation keys; the board's
// control commands, in the process's port I/O stand-in.
#pragma once

#include "ChainFakes.h"
#include "features/ElectronicComponentImp.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace chaintest {

// One control command of the board; its reply after "ok " (the test fails on a refusal).
std::string board(const std::string& command);
std::string narrow(const std::wstring& text);

struct BoardChip {
    BoardChip(IUnknown* factory, const wchar_t* filter);
    ~BoardChip();

    // A link made by its key, with the properties ("name", "value", ...), loaded and connected.
    IKV_ElectronicComponentFeaturePtr add(const wchar_t* key, const wchar_t* uid,
                                          std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties);

    ATL::CComObject<CKavrel::ElectronicComponentImp>* chip = nullptr;
    IKV_ElectronicComponentPtr component;
    std::vector<IKV_ElectronicComponentFeaturePtr> links;
};

} // namespace chaintest
