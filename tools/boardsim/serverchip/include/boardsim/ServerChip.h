// For tests and benchmarks: a chip component in CKavrel.exe whose features reach a board
// simulator, set up as a client does it: a new project of the server's application object, the
// PC component's connector put on a bus, the chip's features loaded from database entries of
// the client's own, and the project connected. Failures throw std::runtime_error naming the
// call and its HRESULT.
#pragma once

#include "CKavrel7Pointers.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace serverchip {

using Properties = std::initializer_list<std::pair<const wchar_t*, std::wstring>>;
// A database entry of the client's own ("CKavrelDatabase7.MutableDatabaseObject"), with
// "CoClass" when one is given.
IKV_DatabaseObjectPtr entry(const wchar_t* uid, const wchar_t* coClass, Properties properties);

struct ServerChip {
    IKV_CKavrelPtr app;
    IKV_ProjectPtr project;
    IKV_ElectronicComponentPtr component;

    IKV_ElectronicComponentFeaturePtr feature(const wchar_t* uid) const;
};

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

} // namespace serverchip
