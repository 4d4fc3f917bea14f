// What the benchmarks on the DDC2Bi road share: timing, a chip component in CKavrel.exe whose
// DDC2Bi chain (waits and polling 0) reaches the parallel-port board's DDC/CI chip, and the
// plug-in DDC object of this process on the same bus model for the link's own time.
#pragma once

#include "CKavrel7Pointers.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ddcbench {

// Ends the program with the failure's code.
void check(HRESULT hr, const char* what);
// Microseconds per run of `action` (after one run not counted).
double timed(int runs, const std::function<void()>& action);

using Properties = std::initializer_list<std::pair<const wchar_t*, std::wstring>>;
// A database entry of the client's own, with "CoClass" when one is given.
IKV_DatabaseObjectPtr entry(const wchar_t* uid, const wchar_t* coClass, Properties properties);

// A connected project of a CKavrel.exe started with the board `board` (control commands
// separated by ";"): the chip's features "ddc-in", "ddc2bi" (with `messengerProperties`) and
// the further entries, each loaded from its entry.
struct ServerChip {
    IKV_CKavrelPtr app;
    IKV_ProjectPtr project;
    IKV_ElectronicComponentPtr component;

    IKV_ElectronicComponentFeaturePtr feature(const wchar_t* uid) const;
};
ServerChip connectedChip(const char* board, Properties messengerProperties,
                         const std::vector<IKV_DatabaseObjectPtr>& moreFeatures);

// A new project of CKavrel.exe's application object whose PC component's connector
// `connectorUid` is on the bus `busId`.
ServerChip serverProject(const wchar_t* connectorUid, const wchar_t* busId);
// The entries of a chip's serial-one link on "TcpIn" to the loopback port: "chip-conn" on
// "bus-tcp", "stream" and the user messenger "serial-one".
std::vector<IKV_DatabaseObjectPtr> serialOneEntries(uint16_t port);
// Creates the chip's component from the description with the features, loads each feature from
// its entry and connects the project.
void connectComponent(ServerChip& chip, const IKV_MutableDatabaseObjectPtr& description,
                      const std::vector<IKV_DatabaseObjectPtr>& features);

// Runs `use` with the plug-in DDC object of this process (ParPort.ckvp, the board set up by
// the commands) joined by a transaction; the DDC object wants DDC2Bi frames.
void withLinkMessenger(std::initializer_list<const char*> board,
                       const std::function<void(IKV_Messenger*, IKV_Transaction*)>& use);

} // namespace ddcbench
