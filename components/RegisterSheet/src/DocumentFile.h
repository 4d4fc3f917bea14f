// The register document's CSV file: the columns chosen from the grid's column headers and the
// records of every register and bit field of the document.
#pragma once

#include "RegisterSheet.h"

#include "kcl/CSV.h"

#include <string>
#include <vector>

namespace RegisterDocument {

// The file's columns for the grid's headers (in display order) and the number of chips of the
// connected project: "Name" gives "RegisterName" and "BitfieldName", "Address" "RegisterAddress",
// "SavedValue" "Value", "Value" nothing, any other name itself; the fixed columns missing then go
// in front in their order, and "ChipID" goes last when there are two chips or more.
std::vector<std::string> csvColumns(const RegisterSheet::Headers& headers, unsigned projectChips);

// The header and one record per register and bit field, in the collection's order. A bit field
// without its database reference "Register" raises the COM error.
void fillCsvTable(const RegisterSheet& document, unsigned projectChips, kcl::CSV::Table& table);

// Writes the table beside the document's file and replaces the file only when all of it was
// written; false when the file cannot be opened, ERegisterSheet "Failed write to file" when
// writing or replacing fails.
bool saveCsv(const RegisterSheet& document, unsigned projectChips);

} // namespace RegisterDocument
