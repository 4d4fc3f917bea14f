/*
 * Keeps the process-wide list of plugged-in adapters, in the order they were attached. Lookups
 * hand out shared pointers, so an adapter and its line state outlive their removal from the list
 * for whoever still holds one. One mutex guards both the list and the line states; it is not
 * recursive, so code holding lock() must not call the table's other methods.
 */
#include "AdapterTable.h"

#include <algorithm>

namespace ftd2xx_sim {

namespace {

// A new adapter starts at 9600 baud, 8 data bits, no parity and one stop bit, with time-outs and
// mask at zero.
LineState initialState()
{
    LineState state;
    state.dcb.DCBlength = sizeof(DCB);
    state.dcb.BaudRate = CBR_9600;
    state.dcb.ByteSize = 8;
    state.dcb.Parity = NOPARITY;
    state.dcb.StopBits = ONESTOPBIT;
    state.dcb.fBinary = TRUE;
    return state;
}

} // namespace

AdapterTable& AdapterTable::instance()
{
    static AdapterTable table;
    return table;
}

void AdapterTable::attach(const std::string& serialNumber, uint16_t dataPort)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_adapters.push_back(std::make_shared<Adapter>(Adapter{serialNumber, dataPort, initialState()}));
}

void AdapterTable::detachAll()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_adapters.clear();
}

size_t AdapterTable::count() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_adapters.size();
}

std::optional<std::string> AdapterTable::serialNumberAt(size_t index) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (index >= m_adapters.size())
        return std::nullopt;
    return m_adapters[index]->serialNumber;
}

std::shared_ptr<Adapter> AdapterTable::find(const std::string& serialNumber) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& adapter : m_adapters) {
        if (adapter->serialNumber == serialNumber)
            return adapter;
    }
    return nullptr;
}

bool AdapterTable::attached(const std::shared_ptr<Adapter>& adapter) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Compares the object, not the serial number: an adapter attached again under the same number
    // is a new one, and links to the old one stay unplugged.
    return std::find(m_adapters.begin(), m_adapters.end(), adapter) != m_adapters.end();
}

} // namespace ftd2xx_sim
