// An EZ-USB driver that answers from a script: whether the device opens, what the pipe
// requests give, and the bridge's reply to a bulk read. It records what the bridge did.
#pragma once

#include <EzUsbDriver.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace uitest {

// The defaults describe a working bridge: the device opens, two pipes exist, pipe 0 is free and
// both bulk requests succeed. The reply starts empty, so a read then succeeds with 0 bytes.
struct EzUsbScript
{
    bool device = true;
    bool pipeInformation = true;
    uint32_t pipes = 2;
    bool freePipe = true;
    int32_t pipe = 0;
    bool write = true;
    bool readOk = true;
    std::vector<uint8_t> reply;
};

// "device=0;pipes=3;free=0;pipe=5;write=0;read=0;reply=01 02 03": the fields named, the others
// as EzUsbScript has them.
inline EzUsbScript parseEzUsbScript(const std::string& text)
{
    EzUsbScript script;
    std::istringstream fields(text);
    std::string field;
    while (std::getline(fields, field, ';'))
    {
        // A field without '=' is passed over; an empty text has no fields at all and gives the
        // defaults.
        auto equals = field.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        if (name == "reply")
        {
            std::istringstream bytes(value);
            unsigned byte = 0;
            // Reads hexadecimal numbers up to the end or the first text that is none: "reply=01
            // 0A" gives the bytes 1 and 10.
            while (bytes >> std::hex >> byte)
                script.reply.push_back(static_cast<uint8_t>(byte));
            continue;
        }
        // The other fields are decimal. std::stol throws when the value does not begin with a
        // number, so "pipe=" ends the parse with an exception; an unknown name is ignored once its
        // number is read.
        const long number = std::stol(value);
        if (name == "device")
            script.device = number != 0;
        else if (name == "info")
            script.pipeInformation = number != 0;
        else if (name == "pipes")
            script.pipes = static_cast<uint32_t>(number);
        else if (name == "free")
            script.freePipe = number != 0;
        else if (name == "pipe")
            script.pipe = static_cast<int32_t>(number);
        else if (name == "write")
            script.write = number != 0;
        else if (name == "read")
            script.readOk = number != 0;
    }
    return script;
}

// The driver writes here through a pointer it does not own, so the record must outlive the driver
// and can still be read after the bridge has destroyed it.
struct EzUsbRecord
{
    bool opened = false;
    bool closed = false;
    // Stays -1 until a release request arrives that names a pipe.
    int released = -1;
    int readPipe = -1;
    std::vector<uint8_t> written;
};

class ScriptedEzUsbDriver : public CKavrel::EzUsbDriver
{
public:
    ScriptedEzUsbDriver(EzUsbScript script, EzUsbRecord* record) : m_script(std::move(script)), m_record(record) {}

    bool open() override
    {
        m_open = m_script.device;
        m_record->opened = m_open;
        return m_open;
    }
    void close() override
    {
        m_open = false;
        m_record->closed = true;
    }
    bool isOpen() const override { return m_open; }
    bool request(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                 DWORD* returned) override
    {
        *returned = 0;
        // Requests that act on a pipe name it in the first four input bytes; memcpy reads them
        // whatever the alignment of the buffer.
        int32_t pipe = -1;
        if (input && inputSize >= sizeof pipe)
            std::memcpy(&pipe, input, sizeof pipe);
        switch (code)
        {
        case CKavrel::EzUsbRequest::pipeInformation:
            if (!m_script.pipeInformation || outputSize < 16)
                return false;
            // Only the count is filled in; the rest of the 16 bytes reported stays as the caller
            // left it.
            std::memcpy(static_cast<uint8_t*>(output) + CKavrel::EzUsbRequest::pipeCountOffset, &m_script.pipes, 4);
            *returned = 16;
            return true;
        case CKavrel::EzUsbRequest::getFreePipe:
            if (!m_script.freePipe)
                return false;
            std::memcpy(output, &m_script.pipe, sizeof m_script.pipe);
            *returned = sizeof m_script.pipe;
            return true;
        case CKavrel::EzUsbRequest::releasePipe:
            m_record->released = pipe;
            return true;
        case CKavrel::EzUsbRequest::bulkWrite:
            if (!m_script.write)
                return false;
            // The data of a write comes in the output buffer too, since the input is taken up by
            // the pipe number.
            m_record->written.assign(static_cast<uint8_t*>(output), static_cast<uint8_t*>(output) + outputSize);
            *returned = outputSize;
            return true;
        case CKavrel::EzUsbRequest::bulkRead:
            m_record->readPipe = pipe;
            if (!m_script.readOk)
                return false;
            *returned = static_cast<DWORD>(std::min<size_t>(m_script.reply.size(), outputSize));
            // Cut to the caller's buffer: of a 70-byte reply, a 64-byte read gets the first 64.
            std::memcpy(output, m_script.reply.data(), *returned);
            return true;
        }
        return false;
    }

private:
    EzUsbScript m_script;
    EzUsbRecord* m_record;
    bool m_open = false;
};

} // namespace uitest
