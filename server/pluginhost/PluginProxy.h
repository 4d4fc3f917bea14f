// One loaded transport plug-in ("*.ckvp"): its bound entry points, each wrapped so that a
// failing status becomes an EPluginException with the plug-in's own text; and the process-wide
// list of the plug-ins the server keeps, one per plug-in name, in ascending name order.
#pragma once

#include "PluginErrors.h"

#include "kvp/KvpInterface.h"

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CKavrel {

class PluginProxy : public ztk::ref_obj {
public:
    // Loads and binds the file; proxy_exception "Cannot load library file" when it cannot be
    // loaded, the default EPluginException when an entry point is missing or a logger is refused.
    explicit PluginProxy(const std::wstring& path);
    ~PluginProxy() override;
    PluginProxy(const PluginProxy&) = delete;
    PluginProxy& operator=(const PluginProxy&) = delete;

    // The list: emptied, then filled from the program's own folder (see PluginDiscovery.h).
    static void loadAll() noexcept;
    // Finalizes every listed plug-in (failures ignored) and empties the list.
    static void unloadAll() noexcept;
    static int getNumberOfPlugins();
    static ztk::auto_ptr<PluginProxy> getPlugin(int index);
    static std::wstring getPluginName(int index);
    static int getPluginVersion(int index);
    // Loads the files in order and lists the plug-ins they hold (the highest version per name).
    static void loadFiles(const std::vector<std::wstring>& paths) noexcept;

    const std::wstring& getFileName() const { return *m_path; }
    HMODULE module() const { return m_module; }

    // The plug-in's name; from then on failures whose status tells a closed link are marked so.
    std::wstring initialize(int& version);
    void finalize();
    std::wstring getErrorText(int status);
    int getNumberOfDevices();
    std::wstring getDeviceName(int device);
    std::wstring getDeviceBusType(int device);
    int getNumberOfProtocols(int device);
    std::wstring getProtocolName(int device, int protocol);
    std::wstring getProtocolType(int device, int protocol);
    int allocateConnection(int device, int protocol);
    void releaseConnection(int connection);
    void connect(int connection);
    void disconnect(int connection);
    int getPropertyCount(int connection);
    std::pair<std::wstring, std::wstring> getProperty(int connection, int index);
    void setProperty(int connection, int index, const wchar_t* name, const wchar_t* value);
    int getDevicePropertyCount(int device);
    std::pair<std::wstring, std::wstring> getDeviceProperty(int device, int index);
    void setDeviceProperty(int device, int index, const wchar_t* value);
    int getProtocolPropertyCount(int device, int protocol);
    std::pair<std::wstring, std::wstring> getProtocolProperty(int device, int protocol, int index);
    void i2cWrite(int connection, const unsigned char* data, int length);
    void i2cRead(int connection, unsigned char* buffer, int length);
    void i2cWriteThenRead(int connection, const unsigned char* data, int writeLength, unsigned char* buffer,
                          int readLength);
    void ddcSend(int connection, const unsigned char* data, int length);
    void ddcReceive(int connection, unsigned char* buffer, int length, int& received);
    void streamWrite(int connection, const unsigned char* data, int length, int timeoutMs);
    // Exactly `length` bytes or an error: status 1 is the time-out error, a short read a call error.
    void streamRead(int connection, unsigned char* buffer, int length, int timeoutMs, int& received);
    // The bytes the connection has received already, at most `length`, without waiting: reads
    // of one byte with time-out 0 until one times out. The count read; other failures raised.
    int streamReadWaiting(int connection, unsigned char* buffer, int length);
    // KVP_StreamRead of no bytes with time-out 0: the plug-in's look at the link, which moves no
    // byte and never waits. True while the link stands; false when the plug-in cannot tell (any
    // other status, or no stream read); a closed link raises its marked EPluginException.
    bool lookAtStream(int connection);
    void memoryWrite(int connection, const unsigned char* data, unsigned address, int length);
    void memoryRead(int connection, unsigned char* buffer, unsigned address, int length);
    void memoryBatchWrite(int connection, const KVP_MemoryBatchRecord* records, int count);
    void memoryBatchRead(int connection, KVP_MemoryBatchRecord* records, int count);

    bool hasMemoryBatch() const { return m_memoryBatchWrite && m_memoryBatchRead; }

private:
    // The entry point's full name, a colon, a blank and the plug-in's text of the status.
    [[noreturn]] void fail(const char* entryPoint, int status);
    void check(const char* entryPoint, int status)
    {
        if (status != 0)
            fail(entryPoint, status);
    }
    void bind();

    HMODULE m_module = nullptr;
    KVP_InitializeFunction m_initialize = nullptr;
    KVP_NoArgumentFunction m_finalize = nullptr;
    KVP_NoArgumentFunction m_refreshDeviceList = nullptr;
    KVP_GetErrorTextFunction m_getErrorText = nullptr;
    KVP_GetCountFunction m_getNumberOfDevices = nullptr;
    KVP_GetDeviceTextFunction m_getDeviceName = nullptr;
    KVP_GetDeviceTextFunction m_getDeviceBusType = nullptr;
    KVP_GetDeviceCountFunction m_getNumberOfProtocols = nullptr;
    KVP_GetProtocolTextFunction m_getProtocolName = nullptr;
    KVP_GetProtocolTextFunction m_getProtocolType = nullptr;
    KVP_AllocateConnectionFunction m_allocateConnection = nullptr;
    KVP_ConnectionFunction m_releaseConnection = nullptr;
    KVP_ConnectionFunction m_connect = nullptr;
    KVP_ConnectionFunction m_disconnect = nullptr;
    KVP_NoArgumentFunction m_cancel = nullptr;
    KVP_SetLoggerFunction m_setStdOutLogger = nullptr;
    KVP_SetLoggerFunction m_setStdErrLogger = nullptr;
    KVP_GetDeviceCountFunction m_getDevicePropertyCount = nullptr;
    KVP_GetPropertyFunction m_getDeviceProperty = nullptr;
    KVP_SetDevicePropertyFunction m_setDeviceProperty = nullptr;
    KVP_GetProtocolPropertyCountFunction m_getProtocolPropertyCount = nullptr;
    KVP_GetProtocolPropertyFunction m_getProtocolProperty = nullptr;
    KVP_SetProtocolPropertyFunction m_setProtocolProperty = nullptr;
    KVP_GetPropertyCountFunction m_getPropertyCount = nullptr;
    KVP_GetPropertyFunction m_getProperty = nullptr;
    KVP_SetPropertyFunction m_setProperty = nullptr;
    KVP_WriteFunction m_i2cWrite = nullptr;
    KVP_ReadFunction m_i2cRead = nullptr;
    KVP_WriteThenReadFunction m_i2cWriteThenRead = nullptr;
    KVP_WriteFunction m_ddcSend = nullptr;
    KVP_DDCReceiveFunction m_ddcReceive = nullptr;
    KVP_StreamWriteFunction m_streamWrite = nullptr;
    KVP_StreamReadFunction m_streamRead = nullptr;
    // KVP_StreamRead of exactly `length` bytes: false on its time-out (status 1).
    bool tryStreamRead(int connection, unsigned char* buffer, int length, int timeoutMs);
    KVP_MemoryWriteFunction m_memoryWrite = nullptr;
    KVP_MemoryReadFunction m_memoryRead = nullptr;
    KVP_MemoryBatchWriteFunction m_memoryBatchWrite = nullptr;
    KVP_MemoryBatchReadFunction m_memoryBatchRead = nullptr;
    std::shared_ptr<const std::wstring> m_path;
    // The plug-in reports system errors as statuses above 2000 (see LinkStatus.h).
    bool m_systemStatuses = false;
};

using PluginPtr = ztk::auto_ptr<PluginProxy>;

} // namespace CKavrel
