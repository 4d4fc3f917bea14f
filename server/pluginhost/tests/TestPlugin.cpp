// A transport plug-in whose every answer the test sets: its name, version, devices, protocols,
// properties, failing calls and transfer data, through the export KvpTest_Control; the calls it
// received are read back through KvpTest_TakeLog. Built in variants that lack some exports.
#include "kvp/KvpInterface.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// A protocol is known to the host by its position in Device::protocols. Its two property lists are
// separate: one answers the protocol queries, the other is for connections.
struct Protocol {
    std::wstring name;
    std::wstring type;
    Pairs properties;
    // The starting values of a connection; each allocation copies them.
    Pairs connectionProperties;
};

// The position in State::devices is the device index that the exports take.
struct Device {
    std::wstring name;
    std::wstring bus;
    Pairs properties;
    std::vector<Protocol> protocols;
};

struct Connection {
    int device;
    int protocol;
    // The connection's own copy, so setting a property leaves other connections and the protocol's
    // list as they were.
    Pairs properties;
    bool connected = false;
};

// Everything the exports answer from. The defaults make a plug-in without devices whose calls
// succeed; the "reset" command assigns a fresh State.
struct State {
    std::wstring name = L"TEST_PLUGIN";
    int version = 100;
    int initializeStatus = 0;
    bool errorTextFails = false;
    std::vector<Device> devices;
    // Names of exports that are to fail, matched exactly. KVP_GetDeviceName also looks for its
    // name followed by a space and the device index.
    std::set<std::string> failing;
    // Properties that accept a new value with status 0 but keep the old one.
    std::set<std::wstring> stickyProperties;
    std::map<int, Connection> connections;
    int nextConnection = 1;
    int allocatedHandle = 0; // 0: count up; otherwise hand out this one
    // Bytes waiting for stream reads, taken from the front. Only the "streamData" command fills
    // it; stream writes do not.
    std::deque<unsigned char> streamIn;
    int streamShort = -1;      // deliver only this many bytes
    bool streamTimeOut = false;
    // A read of more bytes than wait times out, as a real plug-in's does.
    bool streamTimeOutWhenShort = false;
    int streamBlockMs = 0;      // a stream read takes this long, the plug-in's state not held
    std::map<int, int> lookStatus;  // a connection's answer to the host's look (default 13)
    int lookBlockMs = 0;        // a look takes this long, likewise
    // Each receive uses up one entry, the oldest first.
    std::deque<std::vector<unsigned char>> ddcReplies;
    int ddcReportedLength = -1; // reported received count instead of the reply's own
    // Not used up by reading: each I2C read starts again at the first byte.
    std::vector<unsigned char> i2cReadData;
    // 64 KiB shared by all connections. The memory calls mask addresses with 0xFFFF, so the size
    // must stay 0x10000.
    std::vector<unsigned char> memory = std::vector<unsigned char>(0x10000, 0);
    std::vector<std::wstring> log;
    // Set by the host through KVP_SetStdOutLogger. A "reset" drops it too, and "logLine" then does
    // nothing until it is set again.
    KVP_LoggerFunction outLogger = nullptr;
    intptr_t outContext = 0;
};

// Guards g_state. The helpers that use g_state expect the caller to hold it and must not take it
// themselves, because std::mutex is not recursive.
std::mutex g_lock;
State g_state;

void record(const std::wstring& line)
{
    g_state.log.push_back(line);
}

// Two lower-case digits per byte with single spaces between: {0x04, 0xBC} gives "04 bc", and
// length 0 gives an empty string.
std::wstring hex(const unsigned char* data, int length)
{
    std::wstring text;
    wchar_t byte[8];
    for (int i = 0; i < length; ++i) {
        std::swprintf(byte, 8, i ? L" %02x" : L"%02x", data[i]);
        text += byte;
    }
    return text;
}

// Reads hexadecimal numbers up to the end or the first word that is not one. Only the low eight
// bits count, so "1ff" becomes 0xff.
std::vector<unsigned char> bytesOf(std::wistringstream& in)
{
    std::vector<unsigned char> bytes;
    unsigned value = 0;
    while (in >> std::hex >> value)
        bytes.push_back(static_cast<unsigned char>(value));
    return bytes;
}

// Gives 13 for a null buffer or no capacity. A text that is too long is cut and still gives 0:
// "TEST_PLUGIN" into 5 characters becomes "TEST".
int copyText(const std::wstring& text, wchar_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 13;
    std::wcsncpy(buffer, text.c_str(), static_cast<size_t>(capacity - 1));
    // wcsncpy writes no terminator when the text fills the count, so it is set here in each case.
    buffer[capacity - 1] = L'\0';
    return 0;
}

// 7 for a call the test made fail.
bool fails(const char* function)
{
    return g_state.failing.count(function) != 0;
}

// Not wrapped in a block, because the lock must last to the end of the calling function. The
// caller's semicolon completes the "return 7". As the check comes first, a call made to fail
// usually leaves no line in the log.
#define KVP_TEST_CALL(function)           \
    std::lock_guard<std::mutex> hold(g_lock); \
    if (fails(function))                  \
    return 7

// Null for an index out of range. The pointer holds only while g_lock is held, since a later
// "device" command may move the vector's elements.
Device* device(int index)
{
    return index >= 0 && index < static_cast<int>(g_state.devices.size()) ? &g_state.devices[index] : nullptr;
}

// Null when either index is out of range; the device is checked before its protocols are looked
// at.
Protocol* protocol(int deviceIndex, int index)
{
    Device* d = device(deviceIndex);
    return d && index >= 0 && index < static_cast<int>(d->protocols.size()) ? &d->protocols[index] : nullptr;
}

// Null for a handle that was not allocated or is already released.
Connection* connection(int handle)
{
    auto found = g_state.connections.find(handle);
    return found == g_state.connections.end() ? nullptr : &found->second;
}

// "name=value" of a text, cut at the first "=".
std::pair<std::wstring, std::wstring> pairOf(const std::wstring& text)
{
    // Only the first "=" divides: "a=b=c" gives "a" and "b=c". Without one, the whole text is the
    // name and the value is empty.
    const size_t equals = text.find(L'=');
    return {text.substr(0, equals), equals == std::wstring::npos ? L"" : text.substr(equals + 1)};
}

// Takes the rest of the line with its inner spaces, less the one space after the verb, so names
// and values may hold several words.
std::wstring restOf(std::wistringstream& in)
{
    std::wstring rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == L' ')
        rest.erase(0, 1);
    return rest;
}

} // namespace

// One command per call; unknown commands give 1.
extern "C" __declspec(dllexport) int KvpTest_Control(const wchar_t* command)
{
    // Held for the whole command, so a call on another thread sees the state either before or
    // after it.
    std::lock_guard<std::mutex> hold(g_lock);
    std::wistringstream in(command);
    std::wstring verb;
    in >> verb;
    if (verb == L"reset") {
        g_state = State();
    } else if (verb == L"name") {
        g_state.name = restOf(in);
    } else if (verb == L"version") {
        in >> g_state.version;
    } else if (verb == L"initializeStatus") {
        in >> g_state.initializeStatus;
    } else if (verb == L"errorTextFails") {
        // The commands that only set a flag have no counterpart; "reset" clears them.
        g_state.errorTextFails = true;
    } else if (verb == L"device") {
        // Starts without properties or protocols. The commands below add them to the device added
        // last, so the order of commands builds the tree.
        Device d;
        in >> d.name >> d.bus;
        g_state.devices.push_back(d);
    } else if (verb == L"deviceProperty") {
        // A "device" command must have come before, because back() needs a non-empty vector.
        g_state.devices.back().properties.push_back(pairOf(restOf(in)));
    } else if (verb == L"protocol") {
        Protocol p;
        in >> p.name >> p.type;
        g_state.devices.back().protocols.push_back(p);
    } else if (verb == L"protocolProperty") {
        // Needs both a device and, on the last device, a protocol.
        g_state.devices.back().protocols.back().properties.push_back(pairOf(restOf(in)));
    } else if (verb == L"connectionProperty") {
        // Reaches only connections allocated afterwards, since allocation copies the list.
        g_state.devices.back().protocols.back().connectionProperties.push_back(pairOf(restOf(in)));
    } else if (verb == L"fail") {
        // The rest of the line, not one word, so that "fail KVP_GetDeviceName 1" can name a single
        // device.
        const std::wstring function = restOf(in);
        g_state.failing.insert(std::string(function.begin(), function.end()));
    } else if (verb == L"sticky") {
        std::wstring name;
        in >> name;
        g_state.stickyProperties.insert(name);
    } else if (verb == L"handle") {
        in >> g_state.allocatedHandle;
    } else if (verb == L"streamData") {
        // Appended to what is still unread.
        for (unsigned char byte : bytesOf(in))
            g_state.streamIn.push_back(byte);
    } else if (verb == L"streamShort") {
        in >> g_state.streamShort;
    } else if (verb == L"streamTimeOut") {
        g_state.streamTimeOut = true;
    } else if (verb == L"streamTimeOutWhenShort") {
        g_state.streamTimeOutWhenShort = true;
    } else if (verb == L"streamBlock") {
        in >> g_state.streamBlockMs;
    } else if (verb == L"look") {
        int handle = 0;
        int status = 0;
        in >> handle >> status;
        // The handle need not exist yet, so the answer can be set before the connection is
        // allocated. A later command for it replaces the earlier one.
        g_state.lookStatus[handle] = status;
    } else if (verb == L"lookBlock") {
        in >> g_state.lookBlockMs;
    } else if (verb == L"ddcReply") {
        // Without any bytes this queues an empty reply, which a receive reports as 0 bytes.
        g_state.ddcReplies.push_back(bytesOf(in));
    } else if (verb == L"ddcReportedLength") {
        in >> g_state.ddcReportedLength;
    } else if (verb == L"i2cRead") {
        g_state.i2cReadData = bytesOf(in);
    } else if (verb == L"logLine") {
        const std::wstring text = restOf(in);
        // Without a logger the line is dropped and the command still gives 0. The logger runs with
        // g_lock held, so it must not call an export that takes the lock.
        if (g_state.outLogger)
            g_state.outLogger(g_state.outContext, std::string(text.begin(), text.end()).c_str());
    } else {
        return 1;
    }
    return 0;
}

// The calls received since the last take, one per line.
extern "C" __declspec(dllexport) int KvpTest_TakeLog(wchar_t* buffer, int capacity)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::wstring text;
    for (const std::wstring& line : g_state.log)
        text += line + L"\n";
    // Cleared whether or not the text fitted, so the buffer must be large enough for all lines
    // since the last take.
    g_state.log.clear();
    return copyText(text, buffer, capacity);
}

#ifndef KVP_TEST_NO_LOGGERS
KVP_API int KVP_SetStdOutLogger(KVP_LoggerFunction logger, intptr_t context)
{
    KVP_TEST_CALL("KVP_SetStdOutLogger");
    // Kept with its context, which is handed back unchanged on each "logLine".
    g_state.outLogger = logger;
    g_state.outContext = context;
    return 0;
}

KVP_API int KVP_SetStdErrLogger(KVP_LoggerFunction, intptr_t)
{
    // Can be made to fail, but the logger is not kept.
    KVP_TEST_CALL("KVP_SetStdErrLogger");
    return 0;
}
#endif

KVP_API int KVP_Initialize(int* interfaceNumber, wchar_t* name, int capacity)
{
    // Takes the lock without the failure check: the result comes from "initializeStatus", and
    // "fail KVP_Initialize" has no effect. The call is logged even when it fails, and the outputs
    // then stay unwritten.
    std::lock_guard<std::mutex> hold(g_lock);
    record(L"Initialize");
    if (g_state.initializeStatus != 0)
        return g_state.initializeStatus;
    *interfaceNumber = g_state.version;
    return copyText(g_state.name, name, capacity);
}

KVP_API int KVP_Finalize()
{
    KVP_TEST_CALL("KVP_Finalize");
    record(L"Finalize");
    return 0;
}

KVP_API int KVP_RefreshDeviceList()
{
    // Succeeds without touching the state, so it is neither logged nor open to "fail".
    return 0;
}

#ifndef KVP_TEST_NO_CANCEL
KVP_API int KVP_Cancel()
{
    return 0;
}
#endif

KVP_API int KVP_GetErrorText(int status, wchar_t* text, int capacity)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Applies to every status. Otherwise the text carries the number, as in "test failure 7", so a
    // test can tell which status the host asked about.
    if (g_state.errorTextFails)
        return 2;
    return copyText(L"test failure " + std::to_wstring(status), text, capacity);
}

KVP_API int KVP_GetNumberOfDevices(int* count)
{
    KVP_TEST_CALL("KVP_GetNumberOfDevices");
    *count = static_cast<int>(g_state.devices.size());
    return 0;
}

KVP_API int KVP_GetDeviceName(int index, wchar_t* text, int capacity)
{
    KVP_TEST_CALL("KVP_GetDeviceName");
    // A second check for this one index: the others still answer, which lets a list fail halfway.
    if (fails(("KVP_GetDeviceName " + std::to_string(index)).c_str()))
        return 7;
    Device* d = device(index);
    // Status 3 stands throughout for an index that finds no device, protocol or property of them;
    // 4 is the counterpart for connections.
    return d ? copyText(d->name, text, capacity) : 3;
}

KVP_API int KVP_GetDeviceBusType(int index, wchar_t* text, int capacity)
{
    KVP_TEST_CALL("KVP_GetDeviceBusType");
    Device* d = device(index);
    return d ? copyText(d->bus, text, capacity) : 3;
}

KVP_API int KVP_GetNumberOfProtocols(int index, int* count)
{
    KVP_TEST_CALL("KVP_GetNumberOfProtocols");
    Device* d = device(index);
    if (!d)
        return 3;
    *count = static_cast<int>(d->protocols.size());
    return 0;
}

KVP_API int KVP_GetProtocolName(int deviceIndex, int index, wchar_t* text, int capacity)
{
    KVP_TEST_CALL("KVP_GetProtocolName");
    Protocol* p = protocol(deviceIndex, index);
    return p ? copyText(p->name, text, capacity) : 3;
}

KVP_API int KVP_GetProtocolType(int deviceIndex, int index, wchar_t* text, int capacity)
{
    KVP_TEST_CALL("KVP_GetProtocolType");
    Protocol* p = protocol(deviceIndex, index);
    return p ? copyText(p->type, text, capacity) : 3;
}

KVP_API int KVP_AllocateConnection(int deviceIndex, int index, int* handle)
{
    KVP_TEST_CALL("KVP_AllocateConnection");
    Protocol* p = protocol(deviceIndex, index);
    if (!p)
        return 3;
    *handle = g_state.allocatedHandle ? g_state.allocatedHandle : g_state.nextConnection++;
    // With "handle -1" the call still gives 0 but stores nothing, so later calls that look the
    // handle up give 4. A fixed handle given out twice replaces the first connection.
    if (*handle != -1)
        g_state.connections[*handle] = Connection{deviceIndex, index, p->connectionProperties};
    record(L"AllocateConnection " + std::to_wstring(*handle));
    return 0;
}

KVP_API int KVP_ReleaseConnection(int handle)
{
    KVP_TEST_CALL("KVP_ReleaseConnection");
    // Logged before the lookup, so releasing an unknown handle also leaves a line.
    record(L"ReleaseConnection " + std::to_wstring(handle));
    // erase gives the number removed, so a second release of the same handle gives 4.
    return g_state.connections.erase(handle) ? 0 : 4;
}

KVP_API int KVP_Connect(int handle)
{
    KVP_TEST_CALL("KVP_Connect");
    Connection* c = connection(handle);
    if (!c)
        return 4;
    c->connected = true;
    // Logged only after the handle was found, unlike a release.
    record(L"Connect " + std::to_wstring(handle));
    return 0;
}

KVP_API int KVP_Disconnect(int handle)
{
    KVP_TEST_CALL("KVP_Disconnect");
    Connection* c = connection(handle);
    if (!c)
        return 4;
    c->connected = false;
    record(L"Disconnect " + std::to_wstring(handle));
    return 0;
}

KVP_API int KVP_GetPropertyCount(int handle, int* count)
{
    KVP_TEST_CALL("KVP_GetPropertyCount");
    Connection* c = connection(handle);
    if (!c)
        return 4;
    *count = static_cast<int>(c->properties.size());
    return 0;
}

KVP_API int KVP_GetProperty(int handle, int index, wchar_t* name, int nameCapacity, wchar_t* value, int valueCapacity)
{
    KVP_TEST_CALL("KVP_GetProperty");
    Connection* c = connection(handle);
    // An unknown handle and an index out of range give the same status.
    if (!c || index < 0 || index >= static_cast<int>(c->properties.size()))
        return 4;
    // The status of this copy is dropped; the result tells only whether the value could be copied.
    copyText(c->properties[index].first, name, nameCapacity);
    return copyText(c->properties[index].second, value, valueCapacity);
}

KVP_API int KVP_SetProperty(int handle, int index, const wchar_t* name, const wchar_t* value)
{
    KVP_TEST_CALL("KVP_SetProperty");
    Connection* c = connection(handle);
    if (!c || index < 0 || index >= static_cast<int>(c->properties.size()))
        return 4;
    // Logged before the sticky check, so the attempt shows even when the value stays as it was.
    record(L"SetProperty " + std::to_wstring(index) + L" " + name + L"=" + value);
    if (!g_state.stickyProperties.count(name))
        c->properties[index].second = value;
    return 0;
}

KVP_API int KVP_GetDevicePropertyCount(int index, int* count)
{
    KVP_TEST_CALL("KVP_GetDevicePropertyCount");
    Device* d = device(index);
    if (!d)
        return 3;
    *count = static_cast<int>(d->properties.size());
    return 0;
}

KVP_API int KVP_GetDeviceProperty(int deviceIndex, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                                  int valueCapacity)
{
    KVP_TEST_CALL("KVP_GetDeviceProperty");
    Device* d = device(deviceIndex);
    if (!d || index < 0 || index >= static_cast<int>(d->properties.size()))
        return 3;
    copyText(d->properties[index].first, name, nameCapacity);
    return copyText(d->properties[index].second, value, valueCapacity);
}

KVP_API int KVP_SetDeviceProperty(int deviceIndex, int index, const wchar_t* value)
{
    KVP_TEST_CALL("KVP_SetDeviceProperty");
    // Only logged: the indexes are not checked and KVP_GetDeviceProperty goes on giving the old
    // value.
    record(L"SetDeviceProperty " + std::to_wstring(deviceIndex) + L" " + std::to_wstring(index) + L" " + value);
    return 0;
}

KVP_API int KVP_GetProtocolPropertyCount(int deviceIndex, int index, int* count)
{
    KVP_TEST_CALL("KVP_GetProtocolPropertyCount");
    Protocol* p = protocol(deviceIndex, index);
    if (!p)
        return 3;
    *count = static_cast<int>(p->properties.size());
    return 0;
}

KVP_API int KVP_GetProtocolProperty(int deviceIndex, int protocolIndex, int index, wchar_t* name, int nameCapacity,
                                    wchar_t* value, int valueCapacity)
{
    KVP_TEST_CALL("KVP_GetProtocolProperty");
    Protocol* p = protocol(deviceIndex, protocolIndex);
    if (!p || index < 0 || index >= static_cast<int>(p->properties.size()))
        return 3;
    copyText(p->properties[index].first, name, nameCapacity);
    return copyText(p->properties[index].second, value, valueCapacity);
}

KVP_API int KVP_SetProtocolProperty(int, int, int, const wchar_t*)
{
    return 0;
}

KVP_API int KVP_I2CWrite(int handle, const unsigned char* data, int length)
{
    KVP_TEST_CALL("KVP_I2CWrite");
    // The transfer calls do not look the handle up; it only goes into the log, so a test can see
    // which connection the host used.
    record(L"I2CWrite " + std::to_wstring(handle) + L" " + hex(data, length));
    return 0;
}

KVP_API int KVP_I2CRead(int handle, unsigned char* data, int length)
{
    KVP_TEST_CALL("KVP_I2CRead");
    record(L"I2CRead " + std::to_wstring(handle) + L" " + std::to_wstring(length));
    // Stops at the shorter of the two lengths. With two bytes set and four asked for, the last two
    // of the caller's buffer stay untouched and the status is still 0.
    for (int i = 0; i < length && i < static_cast<int>(g_state.i2cReadData.size()); ++i)
        data[i] = g_state.i2cReadData[i];
    return 0;
}

KVP_API int KVP_I2CWriteThenRead(int handle, const unsigned char* writeData, int writeLength, unsigned char* readData,
                                 int readLength)
{
    KVP_TEST_CALL("KVP_I2CWriteThenRead");
    // Written bytes come before the slash and the length to read after it, for example
    // "I2CWriteThenRead 1 20 / 2".
    record(L"I2CWriteThenRead " + std::to_wstring(handle) + L" " + hex(writeData, writeLength) + L" / " +
           std::to_wstring(readLength));
    for (int i = 0; i < readLength && i < static_cast<int>(g_state.i2cReadData.size()); ++i)
        readData[i] = g_state.i2cReadData[i];
    return 0;
}

KVP_API int KVP_DDCSend(int handle, const unsigned char* message, int length)
{
    KVP_TEST_CALL("KVP_DDCSend");
    record(L"DDCSend " + std::to_wstring(handle) + L" " + hex(message, length));
    return 0;
}

KVP_API int KVP_DDCReceive(int handle, unsigned char* reply, int length, int* received)
{
    KVP_TEST_CALL("KVP_DDCReceive");
    record(L"DDCReceive " + std::to_wstring(handle) + L" " + std::to_wstring(length));
    std::vector<unsigned char> next;
    // An empty queue is no failure: the reply then has 0 bytes and the status is 0.
    if (!g_state.ddcReplies.empty()) {
        next = g_state.ddcReplies.front();
        g_state.ddcReplies.pop_front();
    }
    // A reply longer than the buffer is cut, and its rest is lost with the entry already taken
    // from the queue.
    const int count = std::min<int>(length, static_cast<int>(next.size()));
    for (int i = 0; i < count; ++i)
        reply[i] = next[i];
    *received = g_state.ddcReportedLength >= 0 ? g_state.ddcReportedLength : count;
    return 0;
}

KVP_API int KVP_StreamWrite(int handle, const unsigned char* data, int length, int timeoutMs)
{
    KVP_TEST_CALL("KVP_StreamWrite");
    // The time-out follows the slash, as in "StreamWrite 1 04 30 / 1000".
    record(L"StreamWrite " + std::to_wstring(handle) + L" " + hex(data, length) + L" / " + std::to_wstring(timeoutMs));
    return 0;
}

namespace {

// A read of 0 bytes with time-out 0 is the host's look at the link: "Look <handle>", and
// "Looked <handle>" after a look that took its time.
int lookAt(int handle, int* received)
{
    int blockMs = 0;
    int status = 13;
    {
        // The lock covers only this block, so that other calls can run while the look sleeps. Both
        // settings are therefore copied out first.
        std::lock_guard<std::mutex> hold(g_lock);
        record(L"Look " + std::to_wstring(handle));
        const auto found = g_state.lookStatus.find(handle);
        if (found != g_state.lookStatus.end())
            status = found->second;
        blockMs = g_state.lookBlockMs;
    }
    *received = 0;
    // Without a block time there is no second line, so "Looked" appears only after a look that
    // slept.
    if (blockMs > 0) {
        Sleep(static_cast<DWORD>(blockMs));
        std::lock_guard<std::mutex> hold(g_lock);
        record(L"Looked " + std::to_wstring(handle));
    }
    return status;
}

} // namespace

KVP_API int KVP_StreamRead(int handle, unsigned char* data, int length, int* received, int timeoutMs)
{
    // Comes before any locking because lookAt takes g_lock itself. A look also passes by "fail
    // KVP_StreamRead" and the stream data.
    if (length == 0 && timeoutMs == 0)
        return lookAt(handle, received);
    int blockMs = 0;
    {
        // Logged on entry, so a test can see that a read has begun while it is still blocking.
        std::lock_guard<std::mutex> hold(g_lock);
        record(L"StreamRead " + std::to_wstring(handle) + L" " + std::to_wstring(length) + L" / " +
               std::to_wstring(timeoutMs));
        blockMs = g_state.streamBlockMs;
    }
    if (blockMs > 0) {
        Sleep(static_cast<DWORD>(blockMs));
        std::lock_guard<std::mutex> hold(g_lock);
        // Marks the end of the wait, not the result, which is worked out below.
        record(L"StreamReadEnd " + std::to_wstring(handle));
    }
    // Only here is the failure checked, after the wait and the log lines, so a failing read still
    // shows in the log. Data or settings that arrive during the wait count.
    KVP_TEST_CALL("KVP_StreamRead");
    // A time-out takes nothing and leaves the received count unwritten. With
    // "streamTimeOutWhenShort", three bytes waiting and five asked for, it gives 1 and all three
    // remain for a later read.
    if (g_state.streamTimeOut || (g_state.streamTimeOutWhenShort && g_state.streamIn.size() < static_cast<size_t>(length)))
        return 1;
    int count = std::min<int>(length, static_cast<int>(g_state.streamIn.size()));
    // Lowers the count only: with six bytes waiting, five asked for and a limit of 2, the read
    // delivers two and four stay queued.
    if (g_state.streamShort >= 0)
        count = std::min(count, g_state.streamShort);
    for (int i = 0; i < count; ++i) {
        data[i] = g_state.streamIn.front();
        g_state.streamIn.pop_front();
    }
    *received = count;
    return 0;
}

#ifndef KVP_TEST_NO_MEMORY
KVP_API int KVP_MemoryWrite(int handle, const unsigned char* data, unsigned address, int length)
{
    KVP_TEST_CALL("KVP_MemoryWrite");
    record(L"MemoryWrite " + std::to_wstring(handle) + L" " + std::to_wstring(address) + L" " + hex(data, length));
    // The mask wraps at the end of the memory: two bytes written at 0xFFFF go to 0xFFFF and 0.
    for (int i = 0; i < length; ++i)
        g_state.memory[(address + i) & 0xFFFF] = data[i];
    return 0;
}

KVP_API int KVP_MemoryRead(int handle, unsigned char* data, unsigned address, int length)
{
    KVP_TEST_CALL("KVP_MemoryRead");
    record(L"MemoryRead " + std::to_wstring(handle) + L" " + std::to_wstring(address) + L" " + std::to_wstring(length));
    // Wraps as the write does, so a block written across the end reads back the same.
    for (int i = 0; i < length; ++i)
        data[i] = g_state.memory[(address + i) & 0xFFFF];
    return 0;
}

#ifndef KVP_TEST_NO_BATCH
KVP_API int KVP_MemoryBatchWrite(int handle, const KVP_MemoryBatchRecord* records, int count)
{
    KVP_TEST_CALL("KVP_MemoryBatchWrite");
    // One line for the whole batch with the number of records only; their addresses and bytes are
    // not logged.
    record(L"MemoryBatchWrite " + std::to_wstring(handle) + L" " + std::to_wstring(count));
    // Records are applied in order, so where two overlap the later one stays.
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < records[r].length; ++i)
            g_state.memory[(records[r].address + i) & 0xFFFF] = records[r].data[i];
    return 0;
}

KVP_API int KVP_MemoryBatchRead(int handle, KVP_MemoryBatchRecord* records, int count)
{
    KVP_TEST_CALL("KVP_MemoryBatchRead");
    record(L"MemoryBatchRead " + std::to_wstring(handle) + L" " + std::to_wstring(count));
    // Fills the data buffers the records point to, which the caller must have made at least as
    // long as each record's length.
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < records[r].length; ++i)
            records[r].data[i] = g_state.memory[(records[r].address + i) & 0xFFFF];
    return 0;
}
#endif
#endif
