/*
 * Turns the text of a firmware file into a list of records, or into a reason why it cannot.
 * loadHexFile reads the whole file into a string and hands it to parseHex, which walks it record
 * by record with a fresh RecordReader for each. The reader turns digit pairs into bytes and sums
 * them, and its position tells parseHex where the record ended. The first fault ends the parse, so
 * a caller gets a full list or none.
 */
#include "IntelHex.h"

#include "DebugText.h"

#include <windows.h>

namespace usblink {

namespace {

constexpr uint8_t endRecord = 1;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads hexadecimal digit pairs, keeping the running sum of the bytes for the check.
class RecordReader {
public:
    RecordReader(const std::string& text, size_t at) : m_text(text), m_at(at) {}

    // On failure neither the position nor the sum moves, and *value is left as it was.
    bool byte(uint8_t* value)
    {
        if (m_at + 2 > m_text.size())
            return false;
        const int high = hexDigit(m_text[m_at]);
        const int low = hexDigit(m_text[m_at + 1]);
        if (high < 0 || low < 0)
            return false;
        *value = static_cast<uint8_t>(high << 4 | low);
        // The sum wraps at 256, which the check relies on: in ":0100000002FD" the bytes 01, 00,
        // 00, 00 and 02 give 03, and the check byte FD brings it to 0x100, kept as 0.
        m_sum = static_cast<uint8_t>(m_sum + *value);
        m_at += 2;
        return true;
    }
    uint8_t sum() const { return m_sum; }
    size_t position() const { return m_at; }

private:
    const std::string& m_text;
    size_t m_at;
    uint8_t m_sum = 0;
};

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}


} // namespace

std::optional<std::vector<HexRecord>> parseHex(const std::string& text, std::string* reason)
{
    std::vector<HexRecord> records;
    size_t at = 0;
    // Counts records; a run of line ends is skipped as one, so blank lines do not add to it.
    unsigned line = 1;
    auto fail = [&](const char* what) {
        *reason = std::string(what) + " in line " + std::to_string(line);
        return std::nullopt;
    };
    for (;; ++line) {
        if (at >= text.size() || text[at] != ':')
            return fail(at >= text.size() ? "no end record" : "no record mark");
        RecordReader reader(text, at + 1);
        HexRecord record = {};
        uint8_t addressHigh = 0;
        uint8_t addressLow = 0;
        if (!reader.byte(&record.length) || !reader.byte(&addressHigh) ||
            !reader.byte(&addressLow) || !reader.byte(&record.type))
            return fail("bad record header");
        // Must come before the data loop, which would otherwise write past the 16 bytes of
        // record.data.
        if (record.length > sizeof record.data)
            return fail("more than 16 data bytes");
        record.address = static_cast<uint16_t>(addressHigh << 8 | addressLow);
        for (uint8_t i = 0; i < record.length; ++i)
            if (!reader.byte(&record.data[i]))
                return fail("bad data byte");
        uint8_t check = 0;
        if (!reader.byte(&check))
            return fail("no check byte");
        if (reader.sum() != 0)
            return fail("check byte does not match");
        at = reader.position();
        if (at < text.size() && !isLineEnd(text[at]))
            return fail("text after the check byte");
        while (at < text.size() && isLineEnd(text[at]))
            ++at;
        // Tested only after the check byte and the line end have passed; what follows the end
        // record is not looked at.
        if (record.type == endRecord && record.length == 0)
            return records;
        // The end record has already returned, so exactly 3000 kept records still pass.
        if (records.size() == maxHexRecords)
            return fail("more than 3000 records");
        records.push_back(record);
    }
}

std::optional<std::vector<HexRecord>> loadHexFile(const std::wstring& path)
{
    const std::string name = asciiText(path);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        debugText("VRX-DRV:40: Can't open HEX file <%s>\n", name.c_str());
        return std::nullopt;
    }
    // One byte more than the limit shows a file that is too large.
    std::string text(maxHexFileSize + 1, '\0');
    DWORD read = 0;
    const BOOL readOk = ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    // Closed before the result is examined, so neither error return below leaves the file open.
    CloseHandle(file);
    if (!readOk) {
        debugText("VRX-DRV:41: Read error file <%s>\n", name.c_str());
        return std::nullopt;
    }
    if (read > maxHexFileSize) {
        debugText("VRX-DRV:42: HEX file larger than %u bytes <%s>\n",
                  static_cast<unsigned>(maxHexFileSize), name.c_str());
        return std::nullopt;
    }
    text.resize(read);
    std::string reason;
    auto records = parseHex(text, &reason);
    if (!records)
        debugText("VRX-DRV:43: Corrupt HEX file <%s>: %s\n", name.c_str(), reason.c_str());
    return records;
}

} // namespace usblink
