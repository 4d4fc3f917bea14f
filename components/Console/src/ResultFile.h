// A command's results written to the file a command line names after ">".
#pragma once

#include <string>

#include "CKavrel7Pointers.h"

namespace Console {

// Writes the results through a "CKavrelHelper7.BufferAccessor" (Intel HEX for ".hex", binary
// for ".bin"): the array in the first result when the command's first output is an array, else
// the whole results. Returns the command's "Name" and ": Command Successful!\r\n". The
// helper's failures are raised as _com_error; a first result that holds no array, where the
// first output is one, raises ECommandExecute and writes nothing.
std::string formatCommandResult(SAFEARRAY* results, const std::string& fullPath, const IKV_CommandPtr& command);

} // namespace Console
