/*
 * Builds a map from status to text in the constructor and answers lookups from it. The entries go
 * in by layers: the shared codes, then one of two wordings, then the plug-in's own, so a later
 * layer replaces an earlier text for the same status. A status missing from the map falls through
 * to the Windows message, where that is enabled, and last to a fixed text.
 */
#include "kvp/ErrorTexts.h"

#include "kvp/Parsers.h"
#include "kvp/Status.h"
#include "kvp/TextBuffer.h"

namespace kvp {

namespace {

constexpr OwnText sharedTexts[] = {
    {Timeout, L"Timeout"},
    {NotImplemented, L"Not implemented"},
    {InvalidHandle, L"Invalid handle"},
    {InvalidParameter, L"Invalid parameter"},
    {DeviceUnavailable, L"Device unavailable"},
    {DeviceInUse, L"Device in use"},
    {InvalidValue, L"Invalid value"},
    {InvalidConnection, L"Invalid connection"},
    {NotEnoughMemory, L"Not enough memory"},
    {NullArgument, L"Provided argument is null"},
    {StringConversionError, L"String conversion error"},
};

constexpr OwnText tableTexts[] = {
    {InvalidProtocol, L"Invalid protocol"},
    {NotInitialized, L"The plugin has not been initialized"},
    {NotConnected, L"Not connected"},
};

// Has no entries for 10 and 11, so under this wording those two codes give the unknown text.
constexpr OwnText portTexts[] = {
    {InvalidProtocol, L"Invalid port"},
};

constexpr const wchar_t* unknownText = L"Unknown error code";

} // namespace

ErrorTexts::ErrorTexts(CommonTexts common, std::initializer_list<OwnText> own, bool systemTexts)
    : ErrorTexts(common, std::vector<OwnText>(own), systemTexts)
{
}

ErrorTexts::ErrorTexts(CommonTexts common, const std::vector<OwnText>& own, bool systemTexts)
    : m_systemTexts(systemTexts)
{
    for (const OwnText& entry : sharedTexts)
        m_texts[entry.status] = entry.text;
    if (common == CommonTexts::Table) {
        for (const OwnText& entry : tableTexts)
            m_texts[entry.status] = entry.text;
    } else {
        for (const OwnText& entry : portTexts)
            m_texts[entry.status] = entry.text;
    }
    // Runs last so that a plug-in can reword a shared code for itself.
    for (const OwnText& entry : own)
        m_texts[entry.status] = entry.text;
}

std::wstring ErrorTexts::textOf(int status) const
{
    const auto found = m_texts.find(status);
    if (found != m_texts.end())
        return found->second;
    // Strictly above the base: 2005 asks Windows for error 5, while 2000 itself stays unknown.
    if (m_systemTexts && status > SystemErrorBase)
        return systemMessageText(static_cast<unsigned long>(status - SystemErrorBase));
    return unknownText;
}

int ErrorTexts::copy(int status, wchar_t* buffer, int capacity) const
{
    if (buffer == nullptr || capacity <= 0)
        return NullArgument;
    return copyText(textOf(status), buffer, capacity);
}

} // namespace kvp
