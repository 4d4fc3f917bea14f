/*
 * Splits the Connect command's argument text into a map of lower-case settings and translates port
 * names into addresses and device names. Port lookups compare exactly, so they rely on the
 * lower-casing done by parseParameters.
 */
#include "ConnectParameters.h"

#include <kcl/Exception.h>

#include <utility>

namespace CKavrel::connect {
namespace {

// The limit applies to each key and each value separately, not to the whole text; exactly 255
// characters still pass.
constexpr size_t kLongestText = 255;

const std::pair<const wchar_t*, const wchar_t*> kParallelPorts[] = {
    {L"lpt1", L"0x378"},
    {L"lpt2", L"0x278"},
    {L"lpt3", L"0x3BC"},
    {L"lpt4", L"0x2BC"},
};

std::wstring lowerCased(std::wstring text)
{
    if (text.size() > kLongestText)
        throw kcl::Exception::invalidParameter();
    for (wchar_t& character : text) {
        if (character >= L'A' && character <= L'Z')
            character = static_cast<wchar_t>(character - L'A' + L'a');
    }
    return text;
}

} // namespace

Settings parseParameters(const std::wstring& text)
{
    Settings settings;
    size_t position = 0;
    // For "port=com3;speed=115200" the first pass finds "=" at 4 and ";" at 9, stores port as com3
    // and resumes at 10. Text ending without "=" becomes a key with an empty value, and a closing
    // ";" adds no entry.
    while (position < text.size()) {
        const size_t equals = text.find(L'=', position);
        const size_t keyEnd = equals == std::wstring::npos ? text.size() : equals;
        std::wstring key = text.substr(position, keyEnd - position);
        position = equals == std::wstring::npos ? text.size() : equals + 1;
        const size_t semicolon = text.find(L';', position);
        const size_t valueEnd = semicolon == std::wstring::npos ? text.size() : semicolon;
        std::wstring value = text.substr(position, valueEnd - position);
        position = semicolon == std::wstring::npos ? text.size() : semicolon + 1;
        settings[lowerCased(std::move(key))] = lowerCased(std::move(value));
    }
    return settings;
}

std::wstring portAddress(const std::wstring& port)
{
    for (const auto& [name, address] : kParallelPorts) {
        if (port == name)
            return address;
    }
    return port;
}

std::wstring portDeviceName(const std::wstring& port)
{
    // An address is not a name in the table and passes through unchanged, so "lpt2" and "0x278"
    // both give "parallel 0x278", while "com3" stays "com3".
    const std::wstring address = portAddress(port);
    if (address.size() >= 3 && address[0] == L'0' && (address[1] == L'x' || address[1] == L'X'))
        return L"parallel " + address;
    return address;
}

} // namespace CKavrel::connect
