/*
 * Answers the display library's calls from the outputs held by SimulatedDisplays, whose lock also
 * guards the state kept here. create has to come first: it stores the client's allocator, which
 * marks the library as initialized and provides the memory for display records, until destroy
 * clears it. AUX and DDC calls find their output through outputOf and turn into AuxRequests for
 * the simulated sink. Tests plant a status with failCommand, and forced hands it to the next call
 * of that entry point before its other checks.
 */
#include "SimulatedAdl.h"

#include <algorithm>
#include <cstring>

namespace {

using boardsim::AuxCommand;
using boardsim::AuxReply;
using boardsim::AuxRequest;
using boardsim::AuxResult;
using boardsim::Connector;
using boardsim::DisplayOutput;

// Adapter 0 carries the outputs; adapter 1 is inactive.
constexpr int adapterCount = 2;
constexpr int outputsAdapter = 0;
constexpr const char* adapterNames[adapterCount] = {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"};
// Retries come on top of the first attempt, so a request is sent at most eight times.
constexpr int driverDeferRetries = 7;

void put32(uint8_t* record, int offset, int32_t value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// Cuts the text to size - 1 bytes and writes no terminator, so the field must hold zeros
// beforehand, as in the buffer that displayInfo clears. A 300-character text in a 256-byte field
// leaves 255 characters.
void putText(uint8_t* record, int offset, int size, const std::string& text)
{
    std::memcpy(record + offset, text.c_str(), std::min<size_t>(text.size(), size - 1));
}

int32_t connectorCode(Connector connector)
{
    switch (connector) {
    case Connector::DisplayPort:
        return adl::connectorDisplayPort;
    case Connector::EmbeddedDisplayPort:
        return adl::connectorEmbeddedDisplayPort;
    default:
        return adl::connectorHdmi;
    }
}

// Native and I2C replies of the same kind share one status, and a reply of no listed kind is
// reported as a timeout.
int32_t auxStatusOf(AuxReply reply)
{
    switch (reply) {
    case AuxReply::Ack:
        return adl::auxDone;
    case AuxReply::Defer:
    case AuxReply::I2cDefer:
        return adl::auxDeferred;
    case AuxReply::Nack:
    case AuxReply::I2cNack:
        return adl::auxNack;
    default:
        return adl::auxTimeout;
    }
}

} // namespace

SimulatedAdl::SimulatedAdl() : m_displays(boardsim::SimulatedDisplays::instance())
{
    // The lambda captures this, so the object must outlive the command; the static in instance
    // lives until the process ends.
    m_displays.addCommand("adl", [this](const boardsim::ControlInterpreter::Words& words) { return failCommand(words); });
}

SimulatedAdl& SimulatedAdl::instance()
{
    static SimulatedAdl library;
    return library;
}

std::string SimulatedAdl::failCommand(const boardsim::ControlInterpreter::Words& words)
{
    static const std::map<std::string, Entry> entries = {
        {"create", Entry::Create}, {"adapters", Entry::Adapters}, {"aux", Entry::Aux}, {"ddc", Entry::Ddc}};
    // The words are those after "adl": "adl fail aux -1" arrives as fail, aux, -1 and makes the
    // next auxAccess return -1.
    if (words.size() != 3 || words[0] != "fail" || entries.count(words[1]) == 0)
        throw boardsim::CommandError("expected: adl fail create|adapters|aux|ddc <status>");
    // A second command for the same entry point replaces a status not yet used. A status of 0 has
    // no effect, because callers take 0 from forced as nothing planted.
    m_forced[entries.at(words[1])] = std::stoi(words[2]);
    return {};
}

int SimulatedAdl::forced(Entry entry)
{
    const auto found = m_forced.find(entry);
    if (found == m_forced.end())
        return adl::ok;
    // Copied before the erase, which invalidates the iterator.
    const int status = found->second;
    m_forced.erase(found);
    return status;
}

int SimulatedAdl::create(ADL_MAIN_MALLOC_CALLBACK allocate)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    // A nonzero status, warnings included, returns before m_allocate is touched, so a forced
    // failure leaves the library as it was.
    if (const int status = forced(Entry::Create))
        return status;
    if (allocate == nullptr)
        return adl::errorInvalidCallback;
    m_allocate = allocate;
    return adl::ok;
}

int SimulatedAdl::destroy()
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    // Creates are not counted: one destroy undoes them all, and calls that need initialization
    // fail until the next create.
    m_allocate = nullptr;
    return adl::ok;
}

int SimulatedAdl::numberOfAdapters(int* count)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    // Tested before initialization, so a planted status is returned even when create has not been
    // called.
    if (const int status = forced(Entry::Adapters))
        return status;
    if (m_allocate == nullptr)
        return adl::errorNotInitialized;
    if (count == nullptr)
        return adl::errorNullPointer;
    *count = adapterCount;
    return adl::ok;
}

int SimulatedAdl::adapterInfo(void* records, int size)
{
    if (records == nullptr)
        return adl::errorNullPointer;
    // Two records of 1572 bytes need 3144. A larger buffer is accepted, and only its first two
    // records are written.
    if (size < adapterCount * adl::adapterInfoSize)
        return adl::errorInvalidParameterSize;
    auto* bytes = static_cast<uint8_t*>(records);
    for (int adapter = 0; adapter < adapterCount; ++adapter) {
        uint8_t* record = bytes + adapter * adl::adapterInfoSize;
        put32(record, 0, adl::adapterInfoSize);
        put32(record, adl::adapterIndexOffset, adapter);
        putText(record, adl::adapterDisplayNameOffset, adl::adapterDisplayNameSize, adapterNames[adapter]);
    }
    return adl::ok;
}

int SimulatedAdl::active(int adapter, int* active)
{
    if (adapter < 0 || adapter >= adapterCount)
        return adl::errorInvalidAdapterIndex;
    if (active == nullptr)
        return adl::errorNullPointer;
    *active = adapter == outputsAdapter ? 1 : 0;
    return adl::ok;
}

int SimulatedAdl::displayInfo(int adapter, int* count, void** records)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    if (adapter < 0 || adapter >= adapterCount)
        return adl::errorInvalidAdapterIndex;
    if (count == nullptr || records == nullptr)
        return adl::errorNullPointer;
    const auto& outputs = m_displays.outputs();
    *count = adapter == outputsAdapter ? static_cast<int>(outputs.size()) : 0;
    *records = nullptr;
    // The inactive adapter is a valid index with nothing on it: the call succeeds with a count of
    // 0 and null records, and the allocator is not called.
    if (*count == 0)
        return adl::ok;
    // The memory comes from the client's callback, so freeing it is up to the client. Three
    // outputs take 3 * 552 = 1656 bytes.
    auto* bytes = static_cast<uint8_t*>(m_allocate(*count * adl::displayInfoSize));
    if (bytes == nullptr)
        return adl::errorNullPointer;
    // Clears the fields not set below and provides the terminator that putText leaves out.
    std::memset(bytes, 0, *count * adl::displayInfoSize);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const DisplayOutput& output = outputs[i];
        uint8_t* record = bytes + i * adl::displayInfoSize;
        // Holds the output's id, not its position in the list, because auxAccess and ddcBlock look
        // their display argument up by id.
        put32(record, adl::displayIndexOffset, static_cast<int32_t>(output.id));
        put32(record, adl::displaySecondNumberOffset, static_cast<int32_t>(output.id));
        put32(record, adl::displayAdapterOffset, adapter);
        putText(record, adl::displayMonitorNameOffset, adl::displayMonitorNameSize, output.monitor);
        put32(record, adl::displayConnectorOffset, connectorCode(output.connector));
        // An attached output gives 0x1 | 0x2 = 3, and one that is not attached gives 1.
        put32(record, adl::displayInfoValueOffset, adl::displayConnected | (output.attached ? adl::displayMapped : 0));
    }
    *records = bytes;
    return adl::ok;
}

int SimulatedAdl::outputOf(int adapter, int display, const DisplayOutput** output)
{
    if (m_allocate == nullptr)
        return adl::errorNotInitialized;
    // Stricter than active and displayInfo, which accept the inactive adapter: a transfer needs
    // the adapter that carries the outputs.
    if (adapter != outputsAdapter)
        return adl::errorInvalidAdapterIndex;
    *output = display < 0 ? nullptr : m_displays.output(static_cast<unsigned>(display));
    // A negative index became null above, before the cast to unsigned could turn -1 into a huge
    // id. It fails here like an unknown id.
    return *output == nullptr ? adl::errorInvalidDisplayIndex : adl::ok;
}

int SimulatedAdl::auxAccess(int adapter, int display, adl::AuxTransaction* transaction)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    if (const int status = forced(Entry::Aux))
        return status;
    const DisplayOutput* output = nullptr;
    if (const int status = outputOf(adapter, display, &output))
        return status;
    if (transaction == nullptr)
        return adl::errorNullPointer;
    if (transaction->size != static_cast<int32_t>(sizeof(adl::AuxTransaction)))
        return adl::errorInvalidParameterSize;
    // The upper limit is the size of the record's data array, from which a write is copied.
    if (transaction->count < 1 || transaction->count > 16)
        return adl::errorInvalidParameter;
    AuxRequest request;
    request.address = static_cast<uint32_t>(transaction->address);
    // Any command other than auxWrite is carried out as a read.
    if (transaction->command == adl::auxWrite) {
        request.command = AuxCommand::NativeWrite;
        request.data.assign(transaction->data, transaction->data + transaction->count);
    } else {
        request.command = AuxCommand::NativeRead;
        request.readCount = static_cast<size_t>(transaction->count);
    }
    const AuxResult result = m_displays.transact(output->id, request);
    // The return value only says that the transaction was run, while the sink's answer goes into
    // the record: a refused request returns 0 with status 5. Defers are passed on without a retry,
    // so repeating them is left to the client.
    transaction->status = auxStatusOf(result.reply);
    std::copy(result.data.begin(), result.data.end(), transaction->data);
    return adl::ok;
}

// Repeats the request while the sink defers and stops at the first other reply. After the last
// attempt the deferred reply itself is returned, which ddcBlock treats as a failure. The caller
// holds the lock through all attempts.
AuxResult SimulatedAdl::i2c(unsigned output, const AuxRequest& request)
{
    AuxResult result;
    for (int attempt = 0; attempt <= driverDeferRetries; ++attempt) {
        result = m_displays.transact(output, request);
        if (result.reply != AuxReply::Defer && result.reply != AuxReply::I2cDefer)
            break;
    }
    return result;
}

int SimulatedAdl::ddcBlock(int adapter, int display, int sendSize, const char* send, int* receiveSize, char* receive)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    if (const int status = forced(Entry::Ddc))
        return status;
    const DisplayOutput* output = nullptr;
    if (const int status = outputOf(adapter, display, &output))
        return status;
    if (send == nullptr || sendSize < 1)
        return adl::errorInvalidParameter;
    // A positive receive size selects a read, and a null pointer or a size of 0 or less selects a
    // write.
    const int wanted = receiveSize != nullptr ? *receiveSize : 0;
    if (wanted > 0 && receive == nullptr)
        return adl::errorNullPointer;
    // The first byte sent is the slave's 8-bit address; the rest goes out in AUX-sized pieces,
    // and a read follows a lone address byte with its read bit set.
    const auto address8 = static_cast<uint8_t>(send[0]);
    AuxRequest request;
    // The shift drops the direction bit, so 0xA0 and 0xA1 both address slave 0x50; the direction
    // is set by the command below.
    request.address = address8 >> 1;
    const size_t piece = boardsim::DisplayPortSink::maximumPayload;
    if (wanted > 0) {
        request.command = AuxCommand::I2cRead;
        for (int offset = 0; offset < wanted; offset += static_cast<int>(piece)) {
            request.readCount = std::min<size_t>(piece, wanted - offset);
            // Set on every piece but the last, which keeps the I2C transaction open between them.
            // With a 16-byte payload, 40 wanted bytes go as 16, 16 and 8, flagged true, true and
            // false.
            request.middleOfTransaction = offset + static_cast<int>(request.readCount) < wanted;
            const AuxResult result = i2c(output->id, request);
            // A failure part way leaves the pieces already read in the caller's buffer.
            if (result.reply != AuxReply::Ack)
                return adl::errorGeneric;
            std::copy(result.data.begin(), result.data.end(), receive + offset);
        }
        return adl::ok;
    }
    request.command = AuxCommand::I2cWrite;
    const auto* bytes = reinterpret_cast<const uint8_t*>(send + 1);
    const size_t total = static_cast<size_t>(sendSize - 1);
    size_t offset = 0;
    // The body runs once even with nothing after the address: a sendSize of 1 gives a total of 0
    // and still sends one empty write, so an absent slave can be noticed.
    do {
        const size_t count = std::min(piece, total - offset);
        request.data.assign(bytes + offset, bytes + offset + count);
        request.middleOfTransaction = offset + count < total;
        if (i2c(output->id, request).reply != AuxReply::Ack)
            return adl::errorGeneric;
        offset += count;
    } while (offset < total);
    return adl::ok;
}
