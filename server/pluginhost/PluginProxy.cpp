/*
 * Loads a plug-in library, resolves its functions by name and wraps them so that failures come out
 * as exceptions with the plug-in's own error text. The constructor binds the functions; initialize
 * then learns the plug-in's name, which decides whether fail and lookAtStream may read a status as
 * a closed link. Optional functions stay null when they are not exported, and their wrappers test
 * for that before calling. Texts come back through fixed-size buffers that are terminated here,
 * and the stream reads that deliver bytes build on tryStreamRead.
 */
#include "PluginProxy.h"

#include "LinkStatus.h"

#include <kcl/Conversions.h>
#include <kcl/Log.h>

#include <cstdarg>

namespace CKavrel {
namespace {

// Size in characters of the text buffers handed to the plug-in. The last place is kept for the
// terminator, so at most 2047 characters of a text arrive.
constexpr int kTextChars = 2048;

// A name the module does not export leaves entry null, so an optional entry must be tested before
// it is called. The cast cannot check the signature: the declared pointer type has to match the
// export.
template <class Function>
void bindEntry(HMODULE module, const char* name, Function& entry)
{
    entry = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <class Function>
void bindRequired(HMODULE module, const char* name, Function& entry)
{
    bindEntry(module, name, entry);
    if (!entry)
        throw proxy_exception(std::wstring(name, name + std::char_traits<char>::length(name)));
}

// Plug-in log lines: taken verbatim (never as a format), cut to 99999 characters.
std::string loggedText(const char* text)
{
    // A null text becomes an empty line, since a std::string must not be built from a null
    // pointer.
    std::string line(text ? text : "");
    if (line.size() > 99999)
        line.resize(99999);
    return line;
}

// The first argument is the proxy's address given at registration; the log is global, so it is not
// needed here.
void stdOutLogger(intptr_t, const char* text)
{
    kcl::Log::trace(1, loggedText(text).c_str());
}

void stdErrLogger(intptr_t, const char* text)
{
    kcl::Log::error(1, loggedText(text).c_str());
}

using TextPair = std::pair<std::wstring, std::wstring>;

} // namespace

EPluginException::EPluginException() : kcl::Exception(L"Plugin intialize error", static_cast<HRESULT>(0x80045F6F)) {}

EPluginException EPluginException::callError(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    _bstr_t message = appendDetail(L"Error calling plugin function ", format, args);
    va_end(args);
    return EPluginException(message, static_cast<HRESULT>(0x80045F6D));
}

// Differs from callError in its prefix and its code: kTimeOutCode lets a caller tell an expired
// wait from a failed call.
EPluginException EPluginException::timeOut(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    _bstr_t message = appendDetail(L"Timeout calling plugin function ", format, args);
    va_end(args);
    return EPluginException(message, kTimeOutCode);
}

PluginProxy::PluginProxy(const std::wstring& path) : m_path(std::make_shared<const std::wstring>(path))
{
    m_module = LoadLibraryW(path.c_str());
    if (!m_module)
        throw proxy_exception(L"Cannot load library file");
    // The destructor does not run for a constructor that throws, so the module is freed here.
    // Whatever went wrong in bind, a missing entry's name included, is replaced by the default
    // EPluginException.
    try {
        bind();
    } catch (...) {
        FreeLibrary(m_module);
        m_module = nullptr;
        throw EPluginException();
    }
}

// Unloading invalidates the bound function pointers, so no plug-in call may still be running.
// finalize is not called from here.
PluginProxy::~PluginProxy()
{
    if (m_module)
        FreeLibrary(m_module);
}

// A missing entry fails the load when it is bound with bindRequired and stays null when bound with
// bindEntry. KVP_GetErrorText is bound before the loggers are registered, because a failed
// registration asks getErrorText for the reason.
void PluginProxy::bind()
{
    bindRequired(m_module, "KVP_Initialize", m_initialize);
    bindRequired(m_module, "KVP_Finalize", m_finalize);
    bindRequired(m_module, "KVP_GetErrorText", m_getErrorText);
    bindRequired(m_module, "KVP_GetNumberOfDevices", m_getNumberOfDevices);
    bindRequired(m_module, "KVP_GetDeviceName", m_getDeviceName);
    bindRequired(m_module, "KVP_RefreshDeviceList", m_refreshDeviceList);
    bindRequired(m_module, "KVP_GetDeviceBusType", m_getDeviceBusType);
    bindRequired(m_module, "KVP_GetNumberOfProtocols", m_getNumberOfProtocols);
    bindRequired(m_module, "KVP_GetProtocolName", m_getProtocolName);
    bindRequired(m_module, "KVP_GetProtocolType", m_getProtocolType);
    bindRequired(m_module, "KVP_AllocateConnection", m_allocateConnection);
    bindRequired(m_module, "KVP_ReleaseConnection", m_releaseConnection);
    bindRequired(m_module, "KVP_Connect", m_connect);
    bindRequired(m_module, "KVP_Disconnect", m_disconnect);
    bindRequired(m_module, "KVP_Cancel", m_cancel);
    bindRequired(m_module, "KVP_GetPropertyCount", m_getPropertyCount);
    bindRequired(m_module, "KVP_GetProperty", m_getProperty);
    bindRequired(m_module, "KVP_SetProperty", m_setProperty);

    bindEntry(m_module, "KVP_I2CWrite", m_i2cWrite);
    bindEntry(m_module, "KVP_I2CRead", m_i2cRead);
    bindEntry(m_module, "KVP_I2CWriteThenRead", m_i2cWriteThenRead);
    bindEntry(m_module, "KVP_DDCSend", m_ddcSend);
    bindEntry(m_module, "KVP_DDCReceive", m_ddcReceive);
    bindEntry(m_module, "KVP_StreamWrite", m_streamWrite);
    bindEntry(m_module, "KVP_StreamRead", m_streamRead);
    bindEntry(m_module, "KVP_MemoryWrite", m_memoryWrite);
    bindEntry(m_module, "KVP_MemoryRead", m_memoryRead);
    bindEntry(m_module, "KVP_MemoryBatchWrite", m_memoryBatchWrite);
    bindEntry(m_module, "KVP_MemoryBatchRead", m_memoryBatchRead);
    bindEntry(m_module, "KVP_SetStdOutLogger", m_setStdOutLogger);
    // Registration happens during construction, so lines that the plug-in logs from within
    // initialize already have somewhere to go.
    if (m_setStdOutLogger) {
        const int status = m_setStdOutLogger(&stdOutLogger, reinterpret_cast<intptr_t>(this));
        if (status != 0)
            throw EPluginException::callError(L"KVP_SetStdOutLogger: %s", getErrorText(status).c_str());
    }
    bindEntry(m_module, "KVP_SetStdErrLogger", m_setStdErrLogger);
    if (m_setStdErrLogger) {
        const int status = m_setStdErrLogger(&stdErrLogger, reinterpret_cast<intptr_t>(this));
        if (status != 0)
            throw EPluginException::callError(L"KVP_SetStdErrLogger: %s", getErrorText(status).c_str());
    }
    bindEntry(m_module, "KVP_GetDevicePropertyCount", m_getDevicePropertyCount);
    bindEntry(m_module, "KVP_GetDeviceProperty", m_getDeviceProperty);
    bindEntry(m_module, "KVP_SetDeviceProperty", m_setDeviceProperty);
    bindEntry(m_module, "KVP_GetProtocolPropertyCount", m_getProtocolPropertyCount);
    bindEntry(m_module, "KVP_GetProtocolProperty", m_getProtocolProperty);
    bindEntry(m_module, "KVP_SetProtocolProperty", m_setProtocolProperty);
}

// Leaves only by an exception. If the error text cannot be fetched, getErrorText's own exception
// goes out instead. The closed-link mark needs m_systemStatuses as well, because a plug-in with
// its own numbering may use the same status for something else.
void PluginProxy::fail(const char* entryPoint, int status)
{
    const std::wstring text = getErrorText(status);
    EPluginException failure = EPluginException::callError(L"%S: %s", entryPoint, text.c_str());
    if (m_systemStatuses && isLinkClosedStatus(status))
        failure.markLinkClosed();
    throw failure;
}

// Throws callError directly and not through fail: fail calls this method, and the two would
// recurse without end if the plug-in could not describe a status.
std::wstring PluginProxy::getErrorText(int status)
{
    wchar_t text[kTextChars] = {};
    if (m_getErrorText(status, text, kTextChars) != 0)
        throw EPluginException::callError(L"KVP_GetErrorText");
    text[kTextChars - 1] = L'\0';
    return text;
}

// Besides delivering version and name, this sets m_systemStatuses from the name. It has to run
// before fail or lookAtStream can judge whether a status tells a closed link.
std::wstring PluginProxy::initialize(int& version)
{
    wchar_t name[kTextChars] = {};
    check("KVP_Initialize", m_initialize(&version, name, kTextChars));
    name[kTextChars - 1] = L'\0';
    m_systemStatuses = reportsSystemErrors(name);
    return name;
}

void PluginProxy::finalize()
{
    check("KVP_Finalize", m_finalize());
}

int PluginProxy::getNumberOfDevices()
{
    int count = 0;
    const int status = m_getNumberOfDevices(&count);
    if (status != 0)
        throw EPluginException::callError(L"KVP_GetNumberOfPorts: %s", getErrorText(status).c_str());
    return count;
}

// The call argument uses the buffer named text that the macro itself declares, which a function
// could not offer. The macro ends in a return, so it must be the last statement of a method and
// appear there once.
#define KV_TEXT_CALL(entry, call)                 \
    wchar_t text[kTextChars] = {};                \
    check(entry, call);                           \
    text[kTextChars - 1] = L'\0';                 \
    return text

std::wstring PluginProxy::getDeviceName(int device)
{
    KV_TEXT_CALL("KVP_GetDeviceName", m_getDeviceName(device, text, kTextChars));
}

std::wstring PluginProxy::getDeviceBusType(int device)
{
    KV_TEXT_CALL("KVP_GetDeviceBusType", m_getDeviceBusType(device, text, kTextChars));
}

std::wstring PluginProxy::getProtocolName(int device, int protocol)
{
    KV_TEXT_CALL("KVP_GetProtocolName", m_getProtocolName(device, protocol, text, kTextChars));
}

std::wstring PluginProxy::getProtocolType(int device, int protocol)
{
    KV_TEXT_CALL("KVP_GetProtocolType", m_getProtocolType(device, protocol, text, kTextChars));
}

#undef KV_TEXT_CALL

int PluginProxy::getNumberOfProtocols(int device)
{
    int count = 0;
    check("KVP_GetNumberOfProtocols", m_getNumberOfProtocols(device, &count));
    return count;
}

// Starts at -1, so a plug-in that reports success without writing a handle yields -1, which
// PluginOutImp::allocate rejects.
int PluginProxy::allocateConnection(int device, int protocol)
{
    int connection = -1;
    check("KVP_AllocateConnection", m_allocateConnection(device, protocol, &connection));
    return connection;
}

void PluginProxy::releaseConnection(int connection)
{
    check("KVP_ReleaseConnection", m_releaseConnection(connection));
}

void PluginProxy::connect(int connection)
{
    check("KVP_Connect", m_connect(connection));
}

void PluginProxy::disconnect(int connection)
{
    check("KVP_Disconnect", m_disconnect(connection));
}

int PluginProxy::getPropertyCount(int connection)
{
    int count = 0;
    check("KVP_GetPropertyCount", m_getPropertyCount(connection, &count));
    return count;
}

namespace {

// The call has to throw when the plug-in fails, so that the buffers are read only after a success.
// They are zeroed before and terminated after: an unwritten buffer gives an empty string, and a
// text that fills its buffer is cut.
template <class Call>
TextPair readPair(Call&& call)
{
    wchar_t name[kTextChars] = {};
    wchar_t value[kTextChars] = {};
    call(name, value);
    name[kTextChars - 1] = L'\0';
    value[kTextChars - 1] = L'\0';
    return {name, value};
}

} // namespace

TextPair PluginProxy::getProperty(int connection, int index)
{
    return readPair([&](wchar_t* name, wchar_t* value) {
        check("KVP_GetProperty", m_getProperty(connection, index, name, kTextChars, value, kTextChars));
    });
}

void PluginProxy::setProperty(int connection, int index, const wchar_t* name, const wchar_t* value)
{
    check("KVP_SetProperty", m_setProperty(connection, index, name, value));
}

// A plug-in without this function counts as having no device properties, so a loop up to the count
// makes no call to getDeviceProperty, which throws when its own entry is missing. The protocol
// property methods follow the same pattern.
int PluginProxy::getDevicePropertyCount(int device)
{
    if (!m_getDevicePropertyCount)
        return 0;
    int count = 0;
    check("KVP_GetDevicePropertyCount", m_getDevicePropertyCount(device, &count));
    return count;
}

TextPair PluginProxy::getDeviceProperty(int device, int index)
{
    if (!m_getDeviceProperty)
        throw kcl::Exception::invalidParameter();
    return readPair([&](wchar_t* name, wchar_t* value) {
        check("KVP_GetDeviceProperty", m_getDeviceProperty(device, index, name, kTextChars, value, kTextChars));
    });
}

void PluginProxy::setDeviceProperty(int device, int index, const wchar_t* value)
{
    if (!m_setDeviceProperty)
        throw kcl::Exception::invalidParameter();
    check("KVP_SetDeviceProperty", m_setDeviceProperty(device, index, value));
}

int PluginProxy::getProtocolPropertyCount(int device, int protocol)
{
    if (!m_getProtocolPropertyCount)
        return 0;
    int count = 0;
    check("KVP_GetProtocolPropertyCount", m_getProtocolPropertyCount(device, protocol, &count));
    return count;
}

TextPair PluginProxy::getProtocolProperty(int device, int protocol, int index)
{
    if (!m_getProtocolProperty)
        throw kcl::Exception::invalidParameter();
    return readPair([&](wchar_t* name, wchar_t* value) {
        check("KVP_GetProtocolProperty",
              m_getProtocolProperty(device, protocol, index, name, kTextChars, value, kTextChars));
    });
}

namespace {

// A transfer entry point the plug-in does not export: the form of the memory operations.
template <class Function>
Function required(Function entry, const wchar_t* name)
{
    // The test comes before the returned pointer is called, so nothing reaches the plug-in when
    // the entry is missing.
    if (!entry)
        throw EPluginException::callError(L"%s. Function not defined.", name);
    return entry;
}

} // namespace

void PluginProxy::i2cWrite(int connection, const unsigned char* data, int length)
{
    check("KVP_I2CWrite", required(m_i2cWrite, L"KVP_I2CWrite")(connection, data, length));
}

void PluginProxy::i2cRead(int connection, unsigned char* buffer, int length)
{
    check("KVP_I2CRead", required(m_i2cRead, L"KVP_I2CRead")(connection, buffer, length));
}

void PluginProxy::i2cWriteThenRead(int connection, const unsigned char* data, int writeLength, unsigned char* buffer,
                                   int readLength)
{
    check("KVP_I2CWriteThenRead", required(m_i2cWriteThenRead, L"KVP_I2CWriteThenRead")(connection, data, writeLength,
                                                                                       buffer, readLength));
}

void PluginProxy::ddcSend(int connection, const unsigned char* data, int length)
{
    check("KVP_DDCSend", required(m_ddcSend, L"KVP_DDCSend")(connection, data, length));
}

// The plug-in writes received, and it is not compared with length here; a shorter answer is left
// to the caller.
void PluginProxy::ddcReceive(int connection, unsigned char* buffer, int length, int& received)
{
    check("KVP_DDCReceive", required(m_ddcReceive, L"KVP_DDCReceive")(connection, buffer, length, &received));
}

void PluginProxy::streamWrite(int connection, const unsigned char* data, int length, int timeoutMs)
{
    check("KVP_StreamWrite", required(m_streamWrite, L"KVP_StreamWrite")(connection, data, length, timeoutMs));
}

// Status 1 returns false, another nonzero status throws, and status 0 must come with exactly
// length bytes: asking for 8 and getting 5 throws with both numbers in the text. The count is
// tested after the status, so a failed call reports its own error.
bool PluginProxy::tryStreamRead(int connection, unsigned char* buffer, int length, int timeoutMs)
{
    int got = 0;
    const int status = required(m_streamRead, L"KVP_StreamRead")(connection, buffer, length, &got, timeoutMs);
    if (status == 1)
        return false;
    check("KVP_StreamRead", status);
    if (got != length)
        throw EPluginException::callError(L"KVP_StreamRead: returned invalid amount of data. Expected %d, received %d",
                                          length, got);
    return true;
}

// received is cleared first, so it is 0 when the read throws. A length of 0 or less skips the
// plug-in and only traces; a false from tryStreamRead becomes a timeout exception.
void PluginProxy::streamRead(int connection, unsigned char* buffer, int length, int timeoutMs, int& received)
{
    received = 0;
    if (length > 0) {
        if (!tryStreamRead(connection, buffer, length, timeoutMs))
            throw EPluginException::timeOut(L"KVP_StreamRead");
        received = length;
    }
    kcl::Log::trace(1, kcl::format(L"plugin proxy stream read: %s",
                                   kcl::toHexList(buffer, received).c_str()).c_str());
}

// tryStreamRead delivers the full length or nothing, so bytes are asked for one at a time with
// timeout 0. With length 16 and 3 bytes waiting, three reads succeed, the fourth returns false and
// the result is 3. A result of 0 is no error.
int PluginProxy::streamReadWaiting(int connection, unsigned char* buffer, int length)
{
    int count = 0;
    while (count < length && tryStreamRead(connection, buffer + count, 1, 0))
        ++count;
    // The level is asked first, so the hex text is not built for a trace that is switched off.
    if (count > 0 && kcl::Log::traces(1))
        kcl::Log::trace(1, kcl::format(L"plugin proxy stream read what was waiting: %s",
                                       kcl::toHexList(buffer, count).c_str()).c_str());
    return count;
}

// Asks for zero bytes with timeout 0, so it requests no stream data and no waiting. False means
// that the look tells nothing: there is no stream read, or the status is not known to mean a
// closed link. A closed link throws through fail, which marks the exception.
bool PluginProxy::lookAtStream(int connection)
{
    if (!m_streamRead)
        return false;
    unsigned char none = 0;
    int got = 0;
    const int status = m_streamRead(connection, &none, 0, &got, 0);
    if (status == 0)
        return true;
    if (!m_systemStatuses || !isLinkClosedStatus(status))
        return false;
    fail("KVP_StreamRead", status);
}

// Address and length are both integers, so swapping them would still compile; the address comes
// first here and in memoryRead.
void PluginProxy::memoryWrite(int connection, const unsigned char* data, unsigned address, int length)
{
    check("KVP_MemoryWrite", required(m_memoryWrite, L"KVP_MemoryWrite")(connection, data, address, length));
}

void PluginProxy::memoryRead(int connection, unsigned char* buffer, unsigned address, int length)
{
    check("KVP_MemoryRead", required(m_memoryRead, L"KVP_MemoryRead")(connection, buffer, address, length));
}

void PluginProxy::memoryBatchWrite(int connection, const KVP_MemoryBatchRecord* records, int count)
{
    if (!m_memoryBatchWrite)
        throw EPluginException::callError(L"Function not defined 'KVP_MemoryBatchWrite'.");
    check("KVP_MemoryBatchWrite", m_memoryBatchWrite(connection, records, count));
}

// The records are not const here, unlike in memoryBatchWrite, so the plug-in can write its results
// into the caller's records.
void PluginProxy::memoryBatchRead(int connection, KVP_MemoryBatchRecord* records, int count)
{
    if (!m_memoryBatchRead)
        throw EPluginException::callError(L"Function not defined 'KVP_MemoryBatchRead'.");
    check("KVP_MemoryBatchRead", m_memoryBatchRead(connection, records, count));
}

} // namespace CKavrel
