// "Export Document...": the registers of a register document written into one of the two
// older formats that can be written (filter 1 ".kvd", filter 2 ".Kavrel").
#pragma once

#include <afxwin.h>

#include "RegisterSheet/DocumentConverter.h"
#include "model/RegisterEntryCollection.h"

#include <string>

namespace RegisterDocument {

// One entry per top-level row, group after group: its database object and its saved value.
::RegisterSheet::DocumentConverter::EntryList exportEntries(const KavrelCtrls::RegisterEntryCollection& registers);

// The chosen name with the filter's extension appended unless it has it (any case); throws
// std::runtime_error "Export not supported for specified document format." for another filter.
std::string exportPath(const std::string& chosen, int filterIndex);

// Writes the entries in the filter's format.
void writeExport(const std::string& path, int filterIndex, const ::RegisterSheet::DocumentConverter::EntryList& entries);

// The command: nothing for a document without rows; asks for the file (and before replacing
// one), writes, and tells where; failures in a message box.
void exportDocument(CWnd* owner, const KavrelCtrls::RegisterEntryCollection& registers);

} // namespace RegisterDocument
