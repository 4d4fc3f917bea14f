/*
 * Keeps the row's entry as a raw, uncounted pointer for derived cell handlers.
 */
#include "editors/RegisterEntryHandler.h"

namespace KavrelCtrls {

RegisterEntryHandler::RegisterEntryHandler(void* entry) : m_entry(static_cast<RegisterEntry*>(entry)) {}

RegisterEntryHandler::~RegisterEntryHandler() = default;

} // namespace KavrelCtrls
