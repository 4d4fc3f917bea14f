// The DpAmd plug-in's own status codes.
#pragma once

namespace CKavrel::amd_status {

constexpr int LibraryMissing = 1004;
constexpr int InterfaceMissing = 1005;
constexpr int AuxAccessMissing = 1006;
constexpr int DdcAccessMissing = 1007;
// An ADL status s is returned as AdlBase + s, a failing AUX status a as AuxBase + a.
constexpr int AdlBase = 3000;
constexpr int AuxBase = 4000;
// "ADL_Main_Control_Create" failing, whatever its status.
constexpr int NotInitialized = AdlBase - 2;

} // namespace CKavrel::amd_status
