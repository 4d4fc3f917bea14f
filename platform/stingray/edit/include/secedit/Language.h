#pragma once

// Colouring languages of the edit kit, registered process-wide by name.
//
// The language file is an INI file:
//
//   [Language]
//   CaseSensitive=0            keywords match regardless of case (1: exactly)
//   WordChars=_                characters that belong to words besides letters and digits
//   LineComments='|REM         starts of comments that run to the end of the line, '|'-separated;
//                              a comment start made of letters is one only as a whole word
//   StringDelimiters="         characters that open and close a string on one line
//   EscapeChar=                a character that takes the next one into the string (empty: none)
//   HexNumbers=0               1: words of hexadecimal digits are numbers ("0F", "03")
//   Operators=+-*/<>=&(),.:    characters coloured as operators
//   [Colors]                   each "R,G,B" in decimal; missing entries keep the defaults
//   Text=0,0,0  Background=255,255,255  Keyword=0,0,255  Keyword2=128,0,128  Comment=0,128,0
//   String=163,21,21  Number=9,134,88  Operator=0,0,0  Selection=173,214,255
//   [Keywords]                 every value of the section is a list of keywords separated by blanks
//   Words1=Dim Sub End If Then
//   [Keywords2]                a second group with its own colour, in the same form
//
// Numbers are words that start with a digit, "&H" followed by hexadecimal digits, and with
// HexNumbers=1 any word of hexadecimal digits only.
#include <afx.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef KV_SECEDIT_BUILDING
#define SECEDIT_API __declspec(dllexport)
#else
#define SECEDIT_API __declspec(dllimport)
#endif

enum class SECEditTokenKind
{
    Text,
    Keyword,
    Keyword2,
    Comment,
    String,
    Number,
    Operator,
};

// A run of one kind on a line: start column and length.
struct SECEditSpan
{
    int start;
    int length;
    SECEditTokenKind kind;
    bool operator==(const SECEditSpan&) const = default;
};

// A language: its rules and colours.
struct SECEDIT_API SECEditLanguage
{
    enum Colour
    {
        ColourText,
        ColourBackground,
        ColourKeyword,
        ColourKeyword2,
        ColourComment,
        ColourString,
        ColourNumber,
        ColourOperator,
        ColourSelection,
        ColourCount
    };

    SECEditLanguage();

    bool caseSensitive = false;
    std::string wordChars = "_";
    std::vector<std::string> lineComments;
    std::string stringDelimiters;
    char escapeChar = 0;
    bool hexNumbers = false;
    std::string operators;
    COLORREF colours[ColourCount];
    std::set<std::string> keywords;   // folded to lower case unless caseSensitive
    std::set<std::string> keywords2;

    // The spans of one line, covering it without gaps.
    std::vector<SECEditSpan> Colourize(const char* text, int length) const;
    COLORREF ColourOf(SECEditTokenKind kind) const;

    static const char* const colourNames[ColourCount];
};

// Reads a language; Release deletes it.
class SECEDIT_API SECEditLangConfigReader
{
public:
    virtual ~SECEditLangConfigReader();
    virtual BOOL Read(SECEditLanguage& language) = 0;
    void Release() { delete this; }
};

// Keeps a language's settings; Release deletes it.
class SECEDIT_API SECEditLangConfigWriter
{
public:
    virtual ~SECEditLangConfigWriter();
    virtual BOOL Write(const SECEditLanguage& language) = 0;
    void Release() { delete this; }
};

// A language file in the format above.
class SECEDIT_API SECEditLangConfigIniReader : public SECEditLangConfigReader
{
public:
    explicit SECEditLangConfigIniReader(LPCSTR lpszFile);
    BOOL Read(SECEditLanguage& language) override;

protected:
    CString m_strFile;
};

// Writes a language file in the format above (the whole file is rewritten).
class SECEDIT_API SECEditLangConfigIniWriter : public SECEditLangConfigWriter
{
public:
    explicit SECEditLangConfigIniWriter(LPCSTR lpszFile);
    BOOL Write(const SECEditLanguage& language) override;

protected:
    CString m_strFile;
};

// Colours of a language kept in the registry, under HKEY_CURRENT_USER
// "Software\SECEdit\Languages\<name>" as values named like the [Colors] entries (REG_DWORD).
class SECEDIT_API SECEditLangConfigRegWriter : public SECEditLangConfigWriter
{
public:
    explicit SECEditLangConfigRegWriter(LPCSTR lpszName);
    BOOL Write(const SECEditLanguage& language) override;
    static CString KeyPath(LPCSTR lpszName);

protected:
    CString m_strName;
};

// The registry of languages.
class SECEDIT_API SECEditLangConfig
{
public:
    // Reads the language now and keeps it under the name (replacing one registered before);
    // the caller releases reader and writer afterwards. FALSE when the reader fails. The writer
    // would keep changes made to the language; the kit makes none (it has no settings dialog).
    static BOOL RegisterLanguage(LPCSTR lpszName, SECEditLangConfigReader* pReader, SECEditLangConfigWriter* pWriter);
    // A reader of the language file whose colours the registry values of the name replace.
    static SECEditLangConfigReader* GetIniRegReader(LPCSTR lpszFile, LPCSTR lpszName);
    // The language registered under the name (case-insensitive), or null.
    static std::shared_ptr<const SECEditLanguage> FindLanguage(LPCSTR lpszName);
    static void UnregisterLanguage(LPCSTR lpszName);
};
