// The adapters plugged into this simulated PC: serial number, where their bytes go, and the
// line state the serial-port side last set.
#pragma once

#include <winsock2.h>   // before windows.h, for the links
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ftd2xx_sim {

struct LineState {
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
    DWORD mask = 0;
    unsigned purges = 0;    // PurgeComm calls since the adapter was attached
    bool open = false;
};

struct Adapter {
    std::string serialNumber;
    uint16_t dataPort;
    LineState state;
};

class AdapterTable {
public:
    static AdapterTable& instance();

    void attach(const std::string& serialNumber, uint16_t dataPort);
    void detachAll();
    size_t count() const;
    std::optional<std::string> serialNumberAt(size_t index) const;
    std::shared_ptr<Adapter> find(const std::string& serialNumber) const;
    // Whether the adapter is still plugged in.
    bool attached(const std::shared_ptr<Adapter>& adapter) const;

    // Under lock(): an adapter's line state.
    std::mutex& lock() const { return m_lock; }

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Adapter>> m_adapters;
};

} // namespace ftd2xx_sim
