/*
 * Answers NVAPI calls from the simulated outputs. A client gets plain functions by interface id,
 * and each forwards to the one SimulatedNvapi, except the message lookup, which needs no object.
 * Initialization must succeed before the calls that list or use handles; the enumeration then
 * gives handles, a handle gives its output id, and an AUX transaction needs both to match. These
 * calls share the displays' lock, and a status forced by the control command replaces the next
 * result of its function.
 */
#include "SimulatedNvapi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using boardsim::AuxCommand;
using boardsim::AuxReply;
using boardsim::AuxRequest;
using boardsim::DisplayOutput;

// A base above zero keeps the handle of output 0 from being null. Output 2 has the handle 0x1002;
// it is a number in pointer form and is not dereferenced here.
constexpr uintptr_t handleBase = 0x1000;

nvapi::DisplayHandle handleOf(const DisplayOutput& output)
{
    return reinterpret_cast<nvapi::DisplayHandle>(handleBase + output.id);
}

// Each output has a bit of its own: output 0 gives 0x100, output 1 gives 0x200 and output 2 gives
// 0x400.
uint32_t outputIdOf(const DisplayOutput& output)
{
    return 0x100u << output.id;
}

// The buffer must hold the full 64 characters of a ShortText, since a pointer does not carry its
// size. Longer text is cut to 63 characters, which leaves room for the terminator.
void copyShort(const std::string& text, char* buffer)
{
    const size_t length = std::min<size_t>(text.size(), sizeof(nvapi::ShortText) - 1);
    std::memcpy(buffer, text.c_str(), length);
    buffer[length] = '\0';
}

// The request an AUX operation stands for, or false for an unknown operation.
bool requestOf(const nvapi::AuxTransaction& transaction, AuxRequest& request)
{
    // The record stores the count less one, so 0 to 15 stand for 1 to 16 bytes. The caller must
    // have refused larger values, as the copy below reads this many from a 16-byte array.
    const size_t count = transaction.countMinusOne + 1;
    request.address = transaction.address;
    switch (transaction.operation) {
    case nvapi::dpcdWrite:
        request.command = AuxCommand::NativeWrite;
        break;
    case nvapi::dpcdRead:
        request.command = AuxCommand::NativeRead;
        break;
    case nvapi::i2cWriteLast:
    case nvapi::i2cWriteMore:
        request.command = AuxCommand::I2cWrite;
        request.middleOfTransaction = transaction.operation == nvapi::i2cWriteMore;
        break;
    case nvapi::i2cReadLast:
    case nvapi::i2cReadMore:
        request.command = AuxCommand::I2cRead;
        request.middleOfTransaction = transaction.operation == nvapi::i2cReadMore;
        break;
    default:
        return false;
    }
    // A write carries its bytes and a read only the number it wants.
    if (request.command == AuxCommand::NativeWrite || request.command == AuxCommand::I2cWrite)
        request.data.assign(transaction.data, transaction.data + count);
    else
        request.readCount = count;
    return true;
}

} // namespace

SimulatedNvapi::SimulatedNvapi() : m_displays(boardsim::SimulatedDisplays::instance())
{
    m_displays.addCommand("nvapi", [this](const boardsim::ControlInterpreter::Words& words) { return failCommand(words); });
}

SimulatedNvapi& SimulatedNvapi::instance()
{
    static SimulatedNvapi library;
    return library;
}

std::string SimulatedNvapi::failCommand(const boardsim::ControlInterpreter::Words& words)
{
    // The words arrive without the leading nvapi, so "nvapi fail aux -1" gives three of them.
    if (words.size() != 3 || words[0] != "fail" || (words[1] != "initialize" && words[1] != "aux"))
        throw boardsim::CommandError("expected: nvapi fail initialize|aux <status>");
    // Each function has one pending status; a second command for the same function replaces the
    // first, and the two functions do not affect each other.
    m_forced[words[1]] = std::stoi(words[2]);
    return {};
}

// Takes the pending status out of the map, so it acts once. A forced 0 looks the same to the
// callers as none: it is used up and the call goes on normally. Both callers hold the displays'
// lock.
nvapi::Status SimulatedNvapi::forced(const std::string& function)
{
    const auto found = m_forced.find(function);
    if (found == m_forced.end())
        return nvapi::ok;
    const nvapi::Status status = found->second;
    m_forced.erase(found);
    return status;
}

namespace {

// Member functions cannot be handed out as plain function pointers, so these free functions stand
// in between. Their signatures must match the function types in nvapi.h, because the cast to void*
// removes the type and the compiler cannot catch a mismatch.
nvapi::Status callInitialize()
{
    return SimulatedNvapi::instance().initialize();
}
nvapi::Status callEnum(int index, nvapi::DisplayHandle* handle)
{
    return SimulatedNvapi::instance().enumDisplayHandle(index, handle);
}
nvapi::Status callOutputId(nvapi::DisplayHandle handle, uint32_t* id)
{
    return SimulatedNvapi::instance().outputId(handle, id);
}
nvapi::Status callInfo(nvapi::DisplayHandle handle, uint32_t id, nvapi::DisplayPortInfo* info)
{
    return SimulatedNvapi::instance().displayPortInfo(handle, id, info);
}
nvapi::Status callName(nvapi::DisplayHandle handle, nvapi::ShortText name)
{
    return SimulatedNvapi::instance().displayName(handle, name);
}
nvapi::Status callAux(nvapi::DisplayHandle handle, nvapi::AuxTransaction* transaction, uint32_t size)
{
    return SimulatedNvapi::instance().auxTransaction(handle, transaction, size);
}
nvapi::Status callMessage(nvapi::Status status, nvapi::ShortText text)
{
    return SimulatedNvapi::errorMessage(status, text);
}

} // namespace

// An id not listed gives null, which tells the client that the function does not exist.
void* SimulatedNvapi::function(uint32_t interfaceId) const
{
    switch (interfaceId) {
    case nvapi::idInitialize:
        return reinterpret_cast<void*>(&callInitialize);
    case nvapi::idEnumDisplayHandle:
        return reinterpret_cast<void*>(&callEnum);
    case nvapi::idOutputId:
        return reinterpret_cast<void*>(&callOutputId);
    case nvapi::idDisplayPortInfo:
        return reinterpret_cast<void*>(&callInfo);
    case nvapi::idDisplayName:
        return reinterpret_cast<void*>(&callName);
    case nvapi::idAuxTransaction:
        return reinterpret_cast<void*>(&callAux);
    case nvapi::idErrorMessage:
        return reinterpret_cast<void*>(&callMessage);
    default:
        return nullptr;
    }
}

nvapi::Status SimulatedNvapi::initialize()
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    // Any status other than 0 counts as true here. A forced failure leaves m_initialized as it
    // was, and the next call can succeed.
    if (const nvapi::Status status = forced("initialize"))
        return status;
    m_initialized = true;
    return nvapi::ok;
}

// A client counts up from 0 until endEnumeration: with two outputs, indexes 0 and 1 give handles
// and index 2 ends the walk. The handle is made from the output's id, not from the index.
nvapi::Status SimulatedNvapi::enumDisplayHandle(int index, nvapi::DisplayHandle* handle)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    if (!m_initialized)
        return nvapi::notInitialized;
    if (handle == nullptr || index < 0)
        return nvapi::invalidArgument;
    const auto& outputs = m_displays.outputs();
    if (static_cast<size_t>(index) >= outputs.size())
        return nvapi::endEnumeration;
    *handle = handleOf(outputs[index]);
    return nvapi::ok;
}

// The check for initialization comes first, so a bad handle before it still reports
// notInitialized.
nvapi::Status SimulatedNvapi::outputOf(nvapi::DisplayHandle handle, const DisplayOutput** output) const
{
    if (!m_initialized)
        return nvapi::notInitialized;
    // The base is subtracted only when the value reaches it, as the difference would wrap
    // otherwise. Null is below the base and ends as invalidHandle, while 0x1001 finds output 1.
    const auto value = reinterpret_cast<uintptr_t>(handle);
    *output = value < handleBase ? nullptr : m_displays.output(static_cast<unsigned>(value - handleBase));
    return *output == nullptr ? nvapi::invalidHandle : nvapi::ok;
}

nvapi::Status SimulatedNvapi::outputId(nvapi::DisplayHandle handle, uint32_t* outputId)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    const DisplayOutput* output = nullptr;
    if (const nvapi::Status status = outputOf(handle, &output))
        return status;
    if (outputId == nullptr)
        return nvapi::invalidArgument;
    *outputId = outputIdOf(*output);
    return nvapi::ok;
}

nvapi::Status SimulatedNvapi::displayPortInfo(nvapi::DisplayHandle handle, uint32_t outputId, nvapi::DisplayPortInfo* info)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    const DisplayOutput* output = nullptr;
    if (const nvapi::Status status = outputOf(handle, &output))
        return status;
    // The output id must belong to this very handle: handle 0x1001 with 0x100, the id of output 0,
    // is refused.
    if (info == nullptr || outputId != outputIdOf(*output))
        return nvapi::invalidArgument;
    // The caller fills in the version beforehand, and on a mismatch the rest of the record is left
    // untouched.
    if (info->version != nvapi::infoVersion)
        return nvapi::incompatibleVersion;
    std::memset(info->fields, 0, sizeof info->fields);
    info->flags = output->displayPort() ? nvapi::infoIsDisplayPort : 0;
    return nvapi::ok;
}

nvapi::Status SimulatedNvapi::displayName(nvapi::DisplayHandle handle, char* name)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    const DisplayOutput* output = nullptr;
    if (const nvapi::Status status = outputOf(handle, &output))
        return status;
    if (name == nullptr)
        return nvapi::invalidArgument;
    // Windows numbers its displays from 1, so output 0 is named DISPLAY1.
    copyShort("\\\\.\\DISPLAY" + std::to_string(output->id + 1), name);
    return nvapi::ok;
}

nvapi::Status SimulatedNvapi::auxTransaction(nvapi::DisplayHandle handle, nvapi::AuxTransaction* transaction, uint32_t size)
{
    std::lock_guard<std::mutex> hold(m_displays.lock());
    // The forced status is looked up before anything else, so it is used up even by a call made
    // before initialization or with a bad handle.
    if (const nvapi::Status status = forced("aux"))
        return status;
    const DisplayOutput* output = nullptr;
    if (const nvapi::Status status = outputOf(handle, &output))
        return status;
    // The pointer and the size are checked before the version is read, so that no field is read
    // from a record of the wrong length.
    if (transaction == nullptr || size != sizeof(nvapi::AuxTransaction))
        return nvapi::invalidArgument;
    if (transaction->version != nvapi::auxVersion)
        return nvapi::incompatibleVersion;
    AuxRequest request;
    // The order matters: requestOf copies the data and must run only after the count is known to
    // be at most 15. It also refuses unknown operations.
    if (transaction->outputId != outputIdOf(*output) || transaction->countMinusOne > 15 ||
        !requestOf(*transaction, request))
        return nvapi::invalidArgument;
    const boardsim::AuxResult result = m_displays.transact(output->id, request);
    // A nack or a defer is still a completed call and returns ok, so the caller has to look at the
    // reply field as well as the status. Only the remaining replies, reported as a timeout, return
    // an error. The data is written on an Ack alone.
    switch (result.reply) {
    case AuxReply::Ack:
        transaction->reply = nvapi::replyAck;
        std::copy(result.data.begin(), result.data.end(), transaction->data);
        return nvapi::ok;
    case AuxReply::Nack:
    case AuxReply::I2cNack:
        transaction->reply = nvapi::replyNack;
        return nvapi::ok;
    case AuxReply::Defer:
    case AuxReply::I2cDefer:
        transaction->reply = nvapi::replyDefer;
        return nvapi::ok;
    default:
        transaction->reply = nvapi::replyTimeout;
        return nvapi::error;
    }
}

// Works without initialization and takes no lock, as it touches no shared display state.
nvapi::Status SimulatedNvapi::errorMessage(nvapi::Status status, char* text)
{
    static const std::map<nvapi::Status, const char*> names = {
        {nvapi::error, "NVAPI_ERROR"},
        {nvapi::notInitialized, "NVAPI_API_NOT_INITIALIZED"},
        {nvapi::invalidArgument, "NVAPI_INVALID_ARGUMENT"},
        {nvapi::endEnumeration, "NVAPI_END_ENUMERATION"},
        {nvapi::invalidHandle, "NVAPI_INVALID_HANDLE"},
        {nvapi::incompatibleVersion, "NVAPI_INCOMPATIBLE_STRUCT_VERSION"},
    };
    if (text == nullptr)
        return nvapi::invalidArgument;
    const auto found = names.find(status);
    char generic[32];
    // The number is the fallback for a status without a name: -99 gives "NVAPI status -99".
    // Success is not in the table either, so 0 gives "NVAPI status 0". The longest int still fits
    // in the 32 characters.
    std::snprintf(generic, sizeof generic, "NVAPI status %d", status);
    copyShort(found != names.end() ? found->second : generic, text);
    return nvapi::ok;
}
