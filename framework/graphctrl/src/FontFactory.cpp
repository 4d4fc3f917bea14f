/*
 * Hands out fonts by description, creating each on first request and returning the same object for
 * an equal description later. The cache owns the fonts, so callers must not delete them.
 */
#include "zfw/graph/FontFactory.h"

#include <algorithm>
#include <cstring>

#include "GdiCache.h"

namespace Zfw::Graph::Fonts {

namespace {

// Zero filling first and copying at most 31 characters keeps the name terminated; a null face
// becomes an empty name.
void copyFace(char (&to)[32], const char* face)
{
    std::memset(to, 0, sizeof(to));
    if (face)
        std::strncpy(to, face, sizeof(to) - 1);
}

} // namespace

LOGFont::LOGFont(long fontHeight, long fontWeight, bool fontItalic, const char* fontFace)
    : height(fontHeight), weight(fontWeight), italic(fontItalic)
{
    copyFace(face, fontFace);
}

LOGFont::LOGFont(const LOGFONTA& font) : height(font.lfHeight), weight(font.lfWeight), italic(font.lfItalic != 0)
{
    // A face name filling all LF_FACESIZE characters may lack a terminator, so the extra zero byte
    // supplies one.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, font.lfFaceName, LF_FACESIZE);
    copyFace(face, name);
}

// Face names are compared with case, so names differing only in case get separate cached fonts.
bool LOGFont::operator==(const LOGFont& other) const
{
    return height == other.height && weight == other.weight && italic == other.italic &&
           std::strcmp(face, other.face) == 0;
}

bool LOGFont::operator==(const LOGFONTA& font) const { return *this == LOGFont(font); }

LOGFont::operator LOGFONTA() const
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic ? TRUE : FALSE;
    std::memcpy(font.lfFaceName, face, std::min(sizeof(face), sizeof(font.lfFaceName)));
    font.lfPitchAndFamily = FF_SWISS;
    return font;
}

Font::Font(const LOGFont& description) : logFont(description)
{
    LOGFONTA font = description;
    CreateFontIndirect(&font);
}

FontFactory::~FontFactory() { GdiCache::release(m_Fonts); }

Font* FontFactory::findFont(const LOGFont& description) { return GdiCache::find(m_Fonts, description, &Font::logFont); }

CFont* FontFactory::getFont(const LOGFont& description)
{
    static FontFactory factory; // deletes the cached fonts at exit
    return GdiCache::get(m_Fonts, description, &Font::logFont);
}

} // namespace Zfw::Graph::Fonts
