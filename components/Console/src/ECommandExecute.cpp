/*
 * Builds the console's command exceptions, from a fixed message table or a given text, with E_FAIL
 * as their code.
 */
#include "ECommandExecute.h"

namespace Console {

namespace {

// In the order of ECommandExecute::Message.
const wchar_t* const kMessages[] = {
    L"Command not found",
    L"No valid electronic component",
    L"Invalid number of parameters",
    L"Invliad property or unclear names",
    L"Property name not exists",
    L"No valid project object exists",
};

} // namespace

// The enumerator is the table index, so a new one needs its text at the same position.
ECommandExecute::ECommandExecute(Message message) : kcl::Exception(_bstr_t(kMessages[message]), E_FAIL) {}

ECommandExecute::ECommandExecute(const _bstr_t& message) : kcl::Exception(message, E_FAIL) {}

ECommandExecute::~ECommandExecute() = default;

} // namespace Console
