// The HEX loader, the download order and the path rules of the bus scan.
#include "BusScan.h"
#include "FirmwareDownload.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace usblink;

namespace {

// One line of a HEX file with its check byte.
std::string hexLine(uint16_t address, uint8_t type, std::vector<uint8_t> data)
{
    // The record header in file order: data count, address high byte, address low byte, type. The
    // check byte covers these four as well as the data.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The sum wraps at 256, since the format's check byte keeps just the low eight bits.
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    // The negated sum makes the bytes of a record add up to 0 modulo 256. For endLine the bytes
    // 00, 00, 00, 01 add up to 1, so its check byte is FF.
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string line = ":";
    char hex[3];
    for (uint8_t b : bytes) {
        snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line + "\r\n";
}

const std::string endLine = ":00000001FF\r\n";

// Drops the reason, because these tests ask only whether a text is accepted and what records it
// gives.
std::optional<std::vector<HexRecord>> parse(const std::string& text)
{
    std::string reason;
    return parseHex(text, &reason);
}

// Records what a download sends.
class RecordingDevice : public UsbDeviceLink {
public:
    // The device has no pipes and its transfers fail: a download is expected to work through
    // vendorRequest alone.
    std::vector<uint8_t> bulkPipes() override { return {}; }
    int write(uint8_t, const uint8_t*, ULONG) override { return -1; }
    int read(uint8_t, uint8_t*, ULONG) override { return -1; }
    bool vendorRequest(uint8_t request, uint16_t value, const uint8_t* data, uint16_t length) override
    {
        char entry[32];
        // Writes to these two addresses are logged by their data byte, as "reset1" or "+1". Others
        // show request, address and length: two bytes sent to 0x1B40 with 0xA3 give "a3@1b40:2".
        if (value == 0x7F92 || value == 0xE600)
            snprintf(entry, sizeof entry, "%s%x", value == 0x7F92 ? "reset" : "+", data[0]);
        else
            snprintf(entry, sizeof entry, "%02x@%04x:%u", request, value, length);
        // The entry is added before the result is decided, so a request that fails still appears
        // in the log, as its last entry if the download stops there.
        log += (log.empty() ? "" : " ") + std::string(entry);
        // Just 0xA3 requests can fail; the 0xA0 writes and the reset always succeed here.
        return !(request == 0xA3 && value == failAt);
    }
    int32_t fileMarker() const override { return 1; }
    int32_t interfaceMarker() const override { return 1; }

    std::string log;
    uint16_t failAt = 0xFFFF;
};

std::string downloaded(const std::string& text, uint16_t failAt = 0xFFFF)
{
    // A function that returns a value can't use ASSERT, so a text that does not parse is reported
    // here and an empty record list goes to the download.
    const auto records = parse(text);
    EXPECT_TRUE(records.has_value());
    RecordingDevice device;
    device.failAt = failAt;
    downloadRecords(device, records.value_or(std::vector<HexRecord>{}));
    return device.log;
}

} // namespace

TEST(IntelHex, ParsesRecordsUpToTheEndRecord)
{
    // The second record is written by hand: 02+12+35+00+AB+1A is 10E in hex, so the low byte 0E
    // needs the check byte F2. The record behind endLine must not be counted, which is why two
    // records are expected and not three.
    const auto records = parse(hexLine(0x1234, 0, {0xAB, 0xcd}) + ":02123500ab1Af2\n" + endLine +
                               hexLine(0x0000, 0, {1}));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(2u, records->size());
    EXPECT_EQ(0x1234, (*records)[0].address);
    EXPECT_EQ(2, (*records)[0].length);
    EXPECT_EQ(0xCD, (*records)[0].data[1]);
    // Lower-case digits and a bare line feed read alike.
    EXPECT_EQ(0x1235, (*records)[1].address);
    EXPECT_EQ(0x1A, (*records)[1].data[1]);
}

TEST(IntelHex, ACorruptFileIsRefusedWhole)
{
    const std::string good = hexLine(0x0000, 0, {1, 2, 3});
    std::string badCheck = good;
    // Index 10 is the second digit of the first data byte, after the mark, count, address and
    // type. 01 becomes 05, so the sum is off by 4.
    badCheck[10] = '5';   // a data digit changed: the check byte no longer holds
    std::string manyRecords;
    for (int i = 0; i < 3001; ++i)
        manyRecords += hexLine(static_cast<uint16_t>(i), 0, {0});
    // hexLine gives correct check bytes, so the 17-byte record and the 3001 records are well
    // formed one by one and are refused for their size alone.
    const std::pair<const char*, std::string> cases[] = {
        {"check byte", good + badCheck + endLine},
        {"no end record", good},
        {"cut in a record", good + good.substr(0, 7)},
        {"not a hex digit", ":0X000000FF\r\n" + endLine},
        {"no record mark", good + "00000001FF\r\n"},
        {"text after the check byte", good.substr(0, good.size() - 2) + "00\r\n" + endLine},
        {"17 data bytes", hexLine(0, 0, std::vector<uint8_t>(17)) + endLine},
        {"3001 records", manyRecords + endLine},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE(parse(text).has_value()) << what;
    // 3000 lines of 15 characters make 45000, more than loadHexFile accepts. The text still
    // parses, because the size limit belongs to the file and not to parseHex.
    std::string exactly3000;
    for (int i = 0; i < 3000; ++i)
        exactly3000 += hexLine(static_cast<uint16_t>(i), 0, {0});
    EXPECT_TRUE(parse(exactly3000 + endLine).has_value());
}

TEST(IntelHex, FilesAreReadWholeAndLimitedTo40000Bytes)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"usblink_firmware_test.hex";
    const auto writeFile = [&](const std::string& text) {
        // Binary mode keeps the byte count exact, and the temporary stream closes at the end of
        // the statement, before the file is loaded.
        std::ofstream(path.c_str(), std::ios::binary) << text;
    };
    std::string text;
    // A 16-byte record takes 45 characters. With the limit at 40000 the loop stops at 888 records,
    // 39960 bytes; endLine makes that 39973, which fits, and one record more makes 40018, which
    // does not.
    while (text.size() + 60 < maxHexFileSize)
        text += hexLine(static_cast<uint16_t>(text.size()), 0, std::vector<uint8_t>(16, 0x55));
    writeFile(text + endLine);
    EXPECT_TRUE(loadHexFile(path).has_value());
    writeFile(text + hexLine(0, 0, std::vector<uint8_t>(16)) + endLine);
    EXPECT_FALSE(loadHexFile(path).has_value());
    // Deleting the file also sets up the last case, a path that does not exist.
    DeleteFileW(path.c_str());
    EXPECT_FALSE(loadHexFile(path).has_value());
}

TEST(FirmwareDownload, ExternalMemoryFirstThenInternalInReset)
{
    // A leading run above 0x1B3F goes with 0xA3 before the reset; the second pass starts at
    // the first record again and so sends nothing.
    EXPECT_EQ("a3@1b40:2 a3@2000:1 reset1 +1",
              downloaded(hexLine(0x1B40, 0, {1, 2}) + hexLine(0x2000, 0, {3}) +
                         hexLine(0x0000, 0, {4}) + endLine));
    // A leading run below 0x1B40: nothing with 0xA3, then the run with 0xA0 in reset.
    EXPECT_EQ("reset1 +1 a0@0000:1 a0@1b3f:1",
              downloaded(hexLine(0x0000, 0, {4}) + hexLine(0x1B3F, 0, {5}) +
                         hexLine(0x1B40, 0, {6}) + hexLine(0x0001, 0, {7}) + endLine));
    // Records of other types end both passes.
    EXPECT_EQ("reset1 +1 a0@0000:1",
              downloaded(hexLine(0x0000, 0, {4}) + hexLine(0x0000, 4, {0, 0}) +
                         hexLine(0x0010, 0, {5}) + endLine));
    // Here the very first record is of another type, so neither pass reaches the data record and
    // just the reset is logged.
    EXPECT_EQ("reset1 +1",
              downloaded(hexLine(0x0000, 2, {0x10, 0}) + hexLine(0x0010, 0, {5}) + endLine));
    // A failed transfer ends the download.
    EXPECT_EQ("a3@1b40:1 a3@1c00:1",
              downloaded(hexLine(0x1B40, 0, {1}) + hexLine(0x1C00, 0, {2}) +
                         hexLine(0x1D00, 0, {3}) + endLine, 0x1C00));
}

TEST(BusScanPaths, IdsAndTheReadyPath)
{
    const std::wstring unconfigured = L"\\\\?\\usb#vid_12b7&pid_0002#5&1a2b&0&1#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}";
    uint16_t vendor = 0;
    uint16_t product = 0;
    ASSERT_TRUE(parseUsbIds(unconfigured, &vendor, &product));
    EXPECT_EQ(0x12B7, vendor);
    EXPECT_EQ(0x0002, product);
    const std::wstring ready = readyPathOf(unconfigured);
    // Only the product digits differ from the unconfigured path; the instance part and the
    // interface class stay as they were.
    EXPECT_EQ(L"\\\\?\\usb#vid_12b7&pid_0003#5&1a2b&0&1#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}", ready);
    // The text ends inside the vendor id, so there is no product id to read.
    EXPECT_FALSE(parseUsbIds(L"\\\\?\\usb#vid_12", &vendor, &product));

    EXPECT_TRUE(isReadyBridgePath(ready));
    // Upper-case letters are accepted as well: the check must not depend on the case of a path.
    EXPECT_TRUE(isReadyBridgePath(L"\\\\?\\USB#VID_12B7&PID_0003#X#{22DA5BA6-8057-4DBB-95CB-10CF84F9B6D2}"));
    // Paths planted in the shared table that lead elsewhere are not opened.
    for (const wchar_t* planted :
         {L"C:\\windows\\system32\\config\\sam", L"\\\\.\\PhysicalDrive0", unconfigured.c_str(),
          L"\\\\?\\usb#vid_12b7&pid_0003#..\\..\\C:\\x#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}",
          L"\\\\?\\usb#vid_12b7&pid_0003#x#{22da5ba6-8057-4dbb-95cb-10cf84f9b6d2}\\file",
          L"\\\\?\\usb#vid_12b7&pid_0003#x"})
        EXPECT_FALSE(isReadyBridgePath(planted)) << planted;
}

TEST(PathHash, Crc32Bzip2OfTheUtf16PathWithItsTerminator)
{
    uint32_t table[256];
    buildCrcTable(table);
    const std::string check = "123456789";
    // The well-known check value of CRC-32/BZIP2 for these nine digits. The reflected CRC-32 used
    // by zip gives another value, so this pins the bit order.
    EXPECT_EQ(0xFC891918u, crc32(table, reinterpret_cast<const uint8_t*>(check.data()), check.size()));
    // "1" in little-endian UTF-16, followed by its two-byte terminator. A hash that left out the
    // terminator would differ.
    const uint8_t one[] = {0x31, 0x00, 0x00, 0x00};
    EXPECT_EQ(crc32(table, one, sizeof one), pathHash(table, L"1"));
}
