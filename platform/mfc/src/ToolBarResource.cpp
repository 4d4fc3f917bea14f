#include <afxwin.h>
#include <afx/ToolBarResource.h>

BOOL CToolBarResource::Load(LPCSTR lpszResourceName)
{
    HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
    HRSRC found = ::FindResourceA(module, lpszResourceName, RT_TOOLBAR);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    return data && Parse(data, ::SizeofResource(module, found));
}

namespace {

// Reads little-endian words of one size from a block, never past its end.
template <class Word>
bool readBlock(const void* pData, size_t nSize, CSize& image, std::vector<UINT>& ids)
{
    constexpr size_t header = 3;  // width, height, count
    const auto* words = static_cast<const Word*>(pData);
    const size_t count = words[2];
    if (words[0] == 0 || words[1] == 0 || nSize / sizeof(Word) - header < count)
        return false;
    image = CSize(static_cast<int>(words[0]), static_cast<int>(words[1]));
    ids.assign(words + header, words + header + count);
    return true;
}

} // namespace

BOOL CToolBarResource::Parse(const void* pData, size_t nSize)
{
    m_ids.clear();
    m_sizeImage = CSize(0, 0);
    if (!pData || nSize < 4 * sizeof(WORD))
        return FALSE;
    // The Microsoft compiler writes a version word 1, then 16-bit words; the GNU compiler no
    // version and 32-bit words, so its first word is the width and its second 0.
    const auto* words = static_cast<const WORD*>(pData);
    if (words[0] == 1 && words[1] != 0)
        return readBlock<WORD>(words + 1, nSize - sizeof(WORD), m_sizeImage, m_ids);
    if (nSize < 3 * sizeof(DWORD) || !readBlock<DWORD>(pData, nSize, m_sizeImage, m_ids))
    {
        m_ids.clear();
        m_sizeImage = CSize(0, 0);
        return FALSE;
    }
    return TRUE;
}
