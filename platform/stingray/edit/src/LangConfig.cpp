/*
 * Loads, saves and registers the language descriptions that drive colouring. A reader fills a
 * SECEditLanguage from an ini file, optionally with colours from the registry on top, and
 * RegisterLanguage publishes the result in a process-wide table under an upper-case name.
 * FindLanguage hands out shared, read-only descriptions, so one that is in use survives being
 * replaced or unregistered. The writers store a description in the same ini and registry layout
 * that the readers expect.
 */
#include <secedit/Language.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>

namespace {

const char languageSection[] = "Language";
const char coloursSection[] = "Colors";

CString profileString(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR fallback = "")
{
    // A longer value is cut to fit, with its terminator, in these 4096 bytes.
    char buffer[4096];
    GetPrivateProfileStringA(section, key, fallback, buffer, sizeof(buffer), file);
    return buffer;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    // Empty parts are dropped, so "//||#" gives just "//" and "#".
    while (std::getline(stream, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

bool parseColour(const CString& text, COLORREF& colour)
{
    int r = 0, g = 0, b = 0;
    char rest = 0;
    // The final %c catches trailing text: "1,2,3" converts three items, "1,2,3x" four and is
    // refused. On failure the colour is left as it was, so callers keep their default.
    if (sscanf(text, "%d,%d,%d%c", &r, &g, &b, &rest) != 3 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return false;
    colour = RGB(r, g, b);
    return true;
}

// Words are stored folded because Colourize looks them up folded. Both sides must fold alike, or
// keywords in a case-insensitive language stop matching.
std::string foldedWord(const SECEditLanguage& language, std::string word)
{
    if (!language.caseSensitive)
        for (char& c : word)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return word;
}

// Every value of a section, each a blank-separated list of words.
void readWords(LPCSTR file, LPCSTR section, const SECEditLanguage& language, std::set<std::string>& words)
{
    std::vector<char> buffer(64 * 1024);
    DWORD length = GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(buffer.size()), file);
    // The section comes back as consecutive null-terminated entries, with an empty one at the end.
    for (const char* entry = buffer.data(); entry < buffer.data() + length && *entry; entry += strlen(entry) + 1)
    {
        // The key name before '=' is ignored; an entry without '=' is taken whole as words.
        const char* value = strchr(entry, '=');
        std::istringstream stream(value ? value + 1 : entry);
        std::string word;
        while (stream >> word)
            words.insert(foldedWord(language, word));
    }
}

CString colourText(COLORREF colour)
{
    CString text;
    text.Format("%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// Reads the file, then the colours kept in the registry for the name.
class IniRegReader : public SECEditLangConfigIniReader
{
public:
    IniRegReader(LPCSTR file, LPCSTR name) : SECEditLangConfigIniReader(file), m_strName(name) {}
    BOOL Read(SECEditLanguage& language) override
    {
        if (!SECEditLangConfigIniReader::Read(language))
            return FALSE;
        HKEY key = nullptr;
        // No key just means that no colours were saved for this name, so the file's colours stand
        // and the read still succeeds.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, SECEditLangConfigRegWriter::KeyPath(m_strName), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return TRUE;
        for (int i = 0; i < SECEditLanguage::ColourCount; ++i)
        {
            DWORD value = 0, size = sizeof(value), type = 0;
            // A missing value, another type or a number with bits above the three colour bytes
            // leaves the file's colour in place.
            if (RegQueryValueExA(key, SECEditLanguage::colourNames[i], nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                 &size) == ERROR_SUCCESS &&
                type == REG_DWORD && value <= 0xFFFFFF)
                language.colours[i] = value;
        }
        RegCloseKey(key);
        return TRUE;
    }

private:
    CString m_strName;
};

// The lock guards the map only. The languages are const once published, so they can be read
// without it.
struct Registry
{
    std::mutex lock;
    std::map<CString, std::shared_ptr<const SECEditLanguage>> languages;  // by upper-case name
};

Registry& registry()
{
    // Built on first use, which C++ makes safe when several threads arrive together.
    static Registry instance;
    return instance;
}

// Makes lookups ignore case: "Basic" and "BASIC" share one entry. A null name becomes the empty
// key.
CString registryName(LPCSTR name)
{
    CString key = name ? name : "";
    key.MakeUpper();
    return key;
}

} // namespace

SECEditLangConfigIniReader::SECEditLangConfigIniReader(LPCSTR lpszFile) : m_strFile(lpszFile) {}

BOOL SECEditLangConfigIniReader::Read(SECEditLanguage& language)
{
    // The profile functions return their fallbacks for a missing file, so without this test such a
    // file would read as a valid language. The caller's object is untouched on this path.
    if (GetFileAttributesA(m_strFile) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // Starting from the defaults means that absent or malformed colours keep their built-in
    // values.
    language = SECEditLanguage();
    // Has to be set before readWords runs, since that folds words according to it.
    language.caseSensitive = profileString(m_strFile, languageSection, "CaseSensitive", "0") == "1";
    language.wordChars = profileString(m_strFile, languageSection, "WordChars", "_");
    language.lineComments = split(static_cast<LPCSTR>(profileString(m_strFile, languageSection, "LineComments")), '|');
    language.stringDelimiters = profileString(m_strFile, languageSection, "StringDelimiters");
    CString escape = profileString(m_strFile, languageSection, "EscapeChar");
    language.escapeChar = escape.IsEmpty() ? 0 : escape[0];
    language.hexNumbers = profileString(m_strFile, languageSection, "HexNumbers", "0") == "1";
    language.operators = profileString(m_strFile, languageSection, "Operators");
    for (int i = 0; i < SECEditLanguage::ColourCount; ++i)
        parseColour(profileString(m_strFile, coloursSection, SECEditLanguage::colourNames[i]), language.colours[i]);
    readWords(m_strFile, "Keywords", language, language.keywords);
    readWords(m_strFile, "Keywords2", language, language.keywords2);
    return TRUE;
}

SECEditLangConfigIniWriter::SECEditLangConfigIniWriter(LPCSTR lpszFile) : m_strFile(lpszFile) {}

// Builds the whole text in memory first, so the file is opened only when everything is ready to
// write.
BOOL SECEditLangConfigIniWriter::Write(const SECEditLanguage& language)
{
    std::string text = "[Language]\r\n";
    std::string comments;
    for (const std::string& start : language.lineComments)
        comments += (comments.empty() ? "" : "|") + start;
    text += std::string("CaseSensitive=") + (language.caseSensitive ? "1" : "0") + "\r\n";
    text += "WordChars=" + language.wordChars + "\r\n";
    text += "LineComments=" + comments + "\r\n";
    text += "StringDelimiters=" + language.stringDelimiters + "\r\n";
    text += "EscapeChar=" + (language.escapeChar ? std::string(1, language.escapeChar) : std::string()) + "\r\n";
    text += std::string("HexNumbers=") + (language.hexNumbers ? "1" : "0") + "\r\n";
    text += "Operators=" + language.operators + "\r\n[Colors]\r\n";
    for (int i = 0; i < SECEditLanguage::ColourCount; ++i)
        text += std::string(SECEditLanguage::colourNames[i]) + "=" + static_cast<LPCSTR>(colourText(language.colours[i])) + "\r\n";
    auto writeWords = [&text](const char* section, const std::set<std::string>& words) {
        text += std::string("[") + section + "]\r\n";
        int count = 0, entry = 0;
        for (const std::string& word : words)
        {
            // Sixteen words go on a line: with 17, Words1 holds the first 16 and Words2 the last.
            // The readers ignore these numbers, but the keys stay distinct within the section.
            if (count % 16 == 0)
                text += (count ? "\r\n" : "") + std::string("Words") + std::to_string(++entry) + "=";
            else
                text += " ";
            text += word;
            ++count;
        }
        if (count)
            text += "\r\n";
    };
    writeWords("Keywords", language.keywords);
    writeWords("Keywords2", language.keywords2);
    // Binary mode keeps the explicit "\r\n" from gaining a second carriage return.
    FILE* file = fopen(m_strFile, "wb");
    if (!file)
        return FALSE;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered data may fail only then.
    return fclose(file) == 0 && written;
}

SECEditLangConfigRegWriter::SECEditLangConfigRegWriter(LPCSTR lpszName) : m_strName(lpszName) {}

// Shared by the writer and the combined reader, so both use the same key.
CString SECEditLangConfigRegWriter::KeyPath(LPCSTR lpszName)
{
    return CString("Software\\SECEdit\\Languages\\") + lpszName;
}

// Stores the colours alone; words and other settings stay in the ini file. One failed value
// doesn't stop the rest, but makes the result FALSE.
BOOL SECEditLangConfigRegWriter::Write(const SECEditLanguage& language)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(m_strName), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    bool written = true;
    for (int i = 0; i < SECEditLanguage::ColourCount; ++i)
    {
        DWORD value = language.colours[i];
        written &= RegSetValueExA(key, SECEditLanguage::colourNames[i], 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                                  sizeof(value)) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return written;
}

// The reader is used during this call only and is not deleted, so it stays the caller's.
BOOL SECEditLangConfig::RegisterLanguage(LPCSTR lpszName, SECEditLangConfigReader* pReader, SECEditLangConfigWriter*)
{
    if (!lpszName || !*lpszName || !pReader)
        return FALSE;
    auto language = std::make_shared<SECEditLanguage>();
    // Reading happens before the lock is taken, so slow file access doesn't hold up lookups, and a
    // failed read leaves an earlier registration intact.
    if (!pReader->Read(*language))
        return FALSE;
    Registry& languages = registry();
    std::lock_guard<std::mutex> guard(languages.lock);
    languages.languages[registryName(lpszName)] = std::move(language);
    return TRUE;
}

// The caller owns the returned reader and must delete it, also after passing it to
// RegisterLanguage.
SECEditLangConfigReader* SECEditLangConfig::GetIniRegReader(LPCSTR lpszFile, LPCSTR lpszName)
{
    return new IniRegReader(lpszFile, lpszName);
}

// Returns null for an unknown name. The shared pointer is copied under the lock and stays valid
// after the entry changes.
std::shared_ptr<const SECEditLanguage> SECEditLangConfig::FindLanguage(LPCSTR lpszName)
{
    Registry& languages = registry();
    std::lock_guard<std::mutex> guard(languages.lock);
    auto found = languages.languages.find(registryName(lpszName));
    return found == languages.languages.end() ? nullptr : found->second;
}

void SECEditLangConfig::UnregisterLanguage(LPCSTR lpszName)
{
    Registry& languages = registry();
    std::lock_guard<std::mutex> guard(languages.lock);
    languages.languages.erase(registryName(lpszName));
}
