/*
 * Keeps what the factories share: the plug-in with its device and protocol indexes, the reported
 * protocol properties, and a cache of connection settings on disk. After a successful connect,
 * makeObject calls saveAutoconnectProperties, and createFromCache later gets the same settings
 * from loadAutoconnectProperties. Both find the file by a name hashed from the plug-in path,
 * device name and protocol name, so init has to run first.
 */
#include "FactoryImp.h"

#include "PluginProperties.h"

#include "properties/Properties.h"
#include "properties/PropertyContainer2Imp.h"

#include <cmn/ApplicationFolders.h>
#include <kcl/VariantArray.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace CKavrel {

FactoryImp::~FactoryImp()
{
    m_proxy.reset();
}

void FactoryImp::init(const PluginPtr& proxy, int device, int protocol)
{
    m_proxy = proxy;
    m_device = device;
    m_protocol = protocol;
    const int count = proxy->getProtocolPropertyCount(device, protocol);
    for (int i = 0; i < count; ++i) {
        auto [name, value] = proxy->getProtocolProperty(device, protocol, i);
        setReportedProperty(*this, name, value);
    }
}

HRESULT FactoryImp::connectFeature(const GUID& guid, bool connected)
{
    return comOperation(guid, [&] { setConnected(connected); });
}

// Call this only inside a catch handler: the bare throw raises the current exception again to sort
// it by type, and with none active it would terminate the program. The message is passed as an
// argument to "%s", so percent signs in it are not read as format codes.
void rethrowAsConnectFailure()
{
    try {
        throw;
    } catch (const kcl::Exception& failure) {
        throw EFactory(errors::factoryFailedToConnect, L"%s", static_cast<const wchar_t*>(failure.message()));
    } catch (const _com_error& error) {
        const _bstr_t text(error.ErrorMessage());
        throw EFactory(errors::factoryFailedToConnect, L"%s", static_cast<const wchar_t*>(text));
    } catch (...) {
        throw EFactory(errors::factoryFailedToConnect, L"%s", L"unknown error");
    }
}

// Each unit is mixed with the seed so far, so order matters; the 32-bit arithmetic wraps. "A"
// (0x41) gives 0x9E3779B9 + 0x41 = 0x9E3779FA. A change here alters the file names, and caches
// already saved would no longer be found.
unsigned long autoconnectHash(const std::wstring& text)
{
    std::uint32_t seed = 0;
    for (wchar_t unit : text)
        seed ^= static_cast<std::uint32_t>(static_cast<std::uint16_t>(unit)) + 0x9E3779B9u + (seed << 6) + (seed >> 2);
    return seed;
}

std::wstring autoconnectFolder()
{
    const std::string folder = cmn::getKavrelApplicationDataFolderPath();
    return std::wstring(static_cast<const wchar_t*>(_bstr_t(folder.c_str()))) + L"\\Autodetection\\";
}

std::wstring FactoryImp::getAutoconnectFileName()
{
    if (!m_proxy)
        return {};
    const unsigned long path = autoconnectHash(m_proxy->getFileName());
    const unsigned long device = autoconnectHash(m_proxy->getDeviceName(m_device));
    const unsigned long protocol = autoconnectHash(m_proxy->getProtocolName(m_device, m_protocol));
    return std::to_wstring(path) + L"_" + std::to_wstring(device) + L"_" + std::to_wstring(protocol) + L".txt";
}

namespace {

// unique_ptr skips its deleter for a null pointer, so fclose is not reached when opening failed.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One byte per character (the "C" locale's wide stream), CR LF line ends.
std::string fileBytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        if (c == L'\n')
            bytes += '\r';
        // Units below 256 keep their value as one byte and load back unchanged; higher ones become
        // '?' and cannot be restored. "a" with a line feed is written as 61 0D 0A.
        bytes += c < 256 ? static_cast<char>(c) : '?';
    }
    return bytes;
}

} // namespace

void FactoryImp::saveAutoconnectProperties(IKV_QueryProperty* source)
{
    IKV_QueryProperty2Ptr names;
    if (!source || FAILED(source->QueryInterface(IID_IKV_QueryProperty2, reinterpret_cast<void**>(&names))) || !names)
        return;
    SAFEARRAY* list = nullptr;
    HRESULT hr = names->GetPropertyNames(&list);
    if (FAILED(hr))
        _com_issue_errorex(hr, names, IID_IKV_QueryProperty2);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(list);
    Properties properties;
    kcl::detail::VariantArrayReader reader(list);
    for (long i = 0; i < reader.count(); ++i) {
        const _bstr_t name(_variant_t(reader.at(i)));
        BSTR value = nullptr;
        hr = source->GetProperty(name, &value);
        if (FAILED(hr))
            _com_issue_errorex(hr, source, IID_IKV_QueryProperty);
        // Takes over the returned BSTR without copying it, and frees it at the end of the round.
        const _bstr_t held(value, false);
        // An empty _bstr_t can convert to a null pointer, which std::wstring must not be given.
        properties.setValue(std::wstring(name.length() ? static_cast<const wchar_t*>(name) : L""),
                            std::wstring(held.length() ? static_cast<const wchar_t*>(held) : L""));
    }
    const std::wstring folder = autoconnectFolder();
    // The result is ignored because the call also fails when the folder already exists; if the
    // folder is really missing, the open below fails and nothing is saved.
    CreateDirectoryW(folder.c_str(), nullptr);
    // Opened only after every property has been read, since "wb" empties the file: a failing
    // GetProperty leaves the previous cache intact.
    const File file(_wfopen((folder + getAutoconnectFileName()).c_str(), L"wb"));
    if (!file)
        return;
    const std::string bytes = fileBytes(properties.toText());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
}

IKV_QueryPropertyPtr FactoryImp::loadAutoconnectProperties()
{
    const File file(_wfopen((autoconnectFolder() + getAutoconnectFileName()).c_str(), L"rb"));
    if (!file)
        return nullptr;
    std::wstring text;
    // The reverse of fileBytes for single bytes: each becomes the code unit of the same value. The
    // binary mode leaves CR LF pairs for Properties to parse.
    for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get()))
        text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    try {
        return PropertyContainer2Imp::create(Properties(text));
    } catch (const kcl::Exception& failure) {
        // Replaces the message but keeps the original error code.
        throw kcl::Exception(L"Could not create a property container object.", failure.code());
    }
}

} // namespace CKavrel
