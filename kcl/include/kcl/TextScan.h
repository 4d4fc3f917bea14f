// Scanners over NUL-terminated 8-bit text, for walking a line field by field. Every parser
// skips leading blanks (tab, LF, CR, space) and, on success only, stores in `next` (when
// given) the position after what it read. Case folding touches only a-z and A-Z.
#pragma once

namespace kcl {

char toUpperChar(char c);
void makeUpper(char* text);
bool equalsNoCase(const char* a, const char* b);
// The first `count` characters are equal ignoring case and neither text ends before them.
bool startsEqualNoCase(const char* a, const char* b, unsigned count);

bool isBlank(char c);
bool isDecimalDigit(char c);
bool isDot(char c);
bool isHexDigit(char c);
bool isLetter(char c);
bool isIdentifierStart(char c);
bool isIdentifierChar(char c);

// The first non-blank position (or the NUL) into next; nothing without next.
void skipBlanks(const char* text, const char** next);
// True when text starts with a blank; next receives the position after the run.
bool skipBlankRun(const char* text, const char** next);
bool isRestBlank(const char* text);

// A run of non-blank bytes, or the text between two double quotes (next after the closing
// one). With dst given the token is copied there NUL-terminated, and a token of dstSize bytes
// or more fails; without dst it is only skipped.
bool parseToken(const char* text, char* dst, unsigned dstSize, const char** next);
// A letter or underscore, then letters, digits and underscores; copied as by parseToken.
bool parseIdentifier(const char* text, char* dst, unsigned dstSize, const char** next);
// The first non-blank character equals expected ignoring case.
bool parseChar(const char* text, char expected, const char** next);
// "Marked:" in any case.
bool parseMarkedKeyword(const char* text, const char** next);

// Numbers in 32-bit unsigned arithmetic without overflow check. A number followed directly
// by a letter or underscore (any identifier character for parseHex) fails.
bool parseDecimal(const char* text, const char** next, unsigned* value);
// "0x" or "0X" and at least one hexadecimal digit.
bool parseHex(const char* text, const char** next, unsigned* value);
// Digits and dots; the first dot starts the fraction, further dots are skipped.
bool parseReal(const char* text, const char** next, double* value);
// parseDecimal, and when that fails parseHex.
bool parseNumber(const char* text, const char** next, unsigned* value);

} // namespace kcl
