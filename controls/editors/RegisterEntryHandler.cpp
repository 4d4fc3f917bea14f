#include "editors/RegisterEntryHandler.h"

namespace KavrelCtrls {

RegisterEntryHandler::RegisterEntryHandler() = default;

RegisterEntryHandler::~RegisterEntryHandler() = default;

} // namespace KavrelCtrls
