// The TCP plug-in: one device "Ethernet" with the protocol "tcp", and connections in a map
// whose keys count up from 0 for the library's lifetime.
#pragma once

#include "ConnectionImpl.h"
#include "kvp/FramePlugin.h"

#include <map>
#include <memory>

namespace CKavrel {

class EthernetPlugin : public kvp::FramePlugin {
public:
    EthernetPlugin();

    int initialize(int* interfaceNumber, wchar_t* name, int nameCapacity) override;
    int finalize() override;
    int cancel() override { return kvp::NotImplemented; }

    int allocateConnection(int device, int protocol, int* connection) override;
    int releaseConnection(int connection) override;
    int connect(int connection) override;
    int disconnect(int connection) override;
    int getPropertyCount(int connection, int* count) override;
    int getProperty(int connection, int index, wchar_t* name, int nameCapacity, wchar_t* value,
                    int valueCapacity) override;
    int setProperty(int connection, int index, const wchar_t* name, const wchar_t* value) override;

    int streamWrite(int connection, const unsigned char* data, int length, int timeoutMs) override;
    int streamRead(int connection, unsigned char* data, int length, int* received,
                   int timeoutMs) override;

protected:
    const kvp::ErrorTexts& errorTexts() const override;

private:
    // The connection of a handle, or null; the reference outlives a concurrent release.
    std::shared_ptr<ConnectionImpl> find(int connection);

    std::map<int, std::shared_ptr<ConnectionImpl>> m_connections;
    int m_nextHandle = 0;
    bool m_socketsStarted = false;
};

} // namespace CKavrel
