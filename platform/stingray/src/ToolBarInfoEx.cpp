/*
 * Stores a toolbar's title and buttons in the application profile and reads them back. SaveState
 * packs the buttons into a binary block and writes it as hexadecimal text; LoadState turns the
 * text back into bytes and hands them to MakeBtnInfoFromBinary. A block is taken whole or not at
 * all: after any error the button list is empty.
 */
#include <stingray/ToolBarInfoEx.h>

#include <charconv>
#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(SECCustomToolBarInfoEx, CObject)

namespace {

// Every block opens with these four bytes, and one that does not is refused.
constexpr char blockMagic[4] = {'S', 'B', 'I', '1'};
constexpr size_t wordSize = 4;

void putWord(std::vector<BYTE>& block, size_t value)
{
    // Lowest byte first, whatever the machine: 0x1234 becomes 34 12 00 00. Anything above 32 bits
    // is lost.
    for (size_t i = 0; i < wordSize; ++i)
        block.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Reads the block word by word; any read past the end marks it failed.
class BlockReader
{
public:
    BlockReader(const BYTE* data, size_t size) : data(data), size(size) {}
    bool bytes(BYTE* out, size_t count)
    {
        // The offset never passes the size, so the subtraction cannot wrap, whereas offset plus
        // count could overflow. A failure sticks, so a caller may read several words and ask ok()
        // once.
        if (failed || count > size - offset)
            return failed = true, false;
        // An empty vector's data pointer may be null, which memcpy must not be given even for 0
        // bytes.
        if (count)
            std::memcpy(out, data + offset, count);
        offset += count;
        return true;
    }
    UINT word()
    {
        // Zeroed, so that a failed read gives 0. The last byte is cast before its shift, which
        // could otherwise reach the sign bit of an int.
        BYTE raw[wordSize] = {};
        bytes(raw, wordSize);
        return raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<UINT>(raw[3]) << 24);
    }
    size_t remaining() const { return size - offset; }
    bool ok() const { return !failed; }

private:
    const BYTE* data;
    size_t size;
    size_t offset = 0;
    bool failed = false;
};

} // namespace

SECCustomToolBarInfoEx::SECCustomToolBarInfoEx() = default;

SECCustomToolBarInfoEx::~SECCustomToolBarInfoEx() = default;

// Through the application profile: the title and the block as hexadecimal text.
BOOL SECCustomToolBarInfoEx::LoadState(LPCSTR lpszSection, SECDockState*)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    // The title is kept even if the buttons turn out to be damaged.
    m_strBarName = app->GetProfileString(lpszSection, "Title", "");
    CString hex = app->GetProfileString(lpszSection, "Buttons", "");
    // No text, also when the entry was never written, is a success with no buttons.
    if (hex.IsEmpty())
    {
        m_btnInfo.clear();
        return TRUE;
    }
    // Two hexadecimal digits a byte; anything else is a damaged block, read as no buttons.
    if (hex.GetLength() % 2)
        return MakeBtnInfoFromBinary(nullptr, 0);
    std::vector<BYTE> block;
    const char* text = hex;
    for (int i = 0; i < hex.GetLength(); i += 2)
    {
        unsigned value = 0;
        // The end must be checked too: "4G" converts to 4 without an error but stops after one
        // character.
        auto [end, error] = std::from_chars(text + i, text + i + 2, value, 16);
        if (error != std::errc() || end != text + i + 2)
            return MakeBtnInfoFromBinary(nullptr, 0);
        block.push_back(static_cast<BYTE>(value));
    }
    return MakeBtnInfoFromBinary(block.data(), block.size());
}

BOOL SECCustomToolBarInfoEx::SaveState(LPCSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    std::vector<BYTE> block;
    MakeBinaryBtnInfo(block);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (BYTE byte : block)
    {
        // High half first: 0x5A becomes "5A".
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xF]);
    }
    return app->WriteProfileString(lpszSection, "Title", m_strBarName) &&
           app->WriteProfileString(lpszSection, "Buttons", hex.c_str());
}

void SECCustomToolBarInfoEx::MakeBinaryBtnInfo(std::vector<BYTE>& block) const
{
    // The layout is the mark, the count, then for each button its id, style, data length and data.
    // One button without data takes 4 + 4 + 12 = 20 bytes, or 40 digits.
    block.assign(std::begin(blockMagic), std::end(blockMagic));
    putWord(block, m_btnInfo.size());
    for (const SECBtnInfo& info : m_btnInfo)
    {
        putWord(block, info.m_nID);
        putWord(block, info.m_nStyle);
        putWord(block, info.m_data.size());
        block.insert(block.end(), info.m_data.begin(), info.m_data.end());
    }
}

BOOL SECCustomToolBarInfoEx::MakeBtnInfoFromBinary(const BYTE* pData, size_t nSize)
{
    // Cleared first, so that every early return leaves no buttons.
    m_btnInfo.clear();
    if (!pData)
        return FALSE;
    BlockReader reader(pData, nSize);
    BYTE magic[sizeof blockMagic] = {};
    if (!reader.bytes(magic, sizeof magic) || std::memcmp(magic, blockMagic, sizeof magic) != 0)
        return FALSE;
    UINT count = reader.word();
    // Each button takes three words at least: a count beyond that is a broken block.
    if (!reader.ok() || count > reader.remaining() / (3 * wordSize))
        return FALSE;
    // Filled on the side and moved in at the end, so a block that breaks off halfway leaves
    // nothing behind. With 24 bytes remaining, a count of 2 is the highest that gets here.
    std::vector<SECBtnInfo> buttons(count);
    for (SECBtnInfo& info : buttons)
    {
        info.m_nID = reader.word();
        info.m_nStyle = reader.word();
        UINT dataSize = reader.word();
        // The length is checked before the resize, so a damaged one cannot demand a huge
        // allocation.
        if (!reader.ok() || dataSize > reader.remaining())
            return FALSE;
        info.m_data.resize(dataSize);
        reader.bytes(info.m_data.data(), dataSize);
    }
    // Bytes left over after the last button also make the block invalid.
    if (!reader.ok() || reader.remaining() != 0)
        return FALSE;
    m_btnInfo = std::move(buttons);
    return TRUE;
}
