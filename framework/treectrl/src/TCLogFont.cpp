/*
 * Turns a Windows LOGFONTA into a value that can be stored and ordered, and back again. The face
 * name is converted from ANSI on the way in and to ANSI on the way out. Weight and italic are not
 * kept: toLogFont takes them per call, so one description serves the four bold and italic
 * variants.
 */
#include "zfw/ctrl/TCLogFont.h"

#include <cstring>
#include <tuple>

namespace Zfw::Ctrl {

TCLOGFONT::TCLOGFONT(const LOGFONTA& font)
    : faceName(string::convertFromANSI(ztk::string(font.lfFaceName))), height(font.lfHeight), width(font.lfWidth),
      escapement(font.lfEscapement), orientation(font.lfOrientation), underline(font.lfUnderline),
      strikeOut(font.lfStrikeOut), charSet(font.lfCharSet), outPrecision(font.lfOutPrecision),
      clipPrecision(font.lfClipPrecision), quality(font.lfQuality), pitchAndFamily(font.lfPitchAndFamily)
{
}

bool TCLOGFONT::operator<(const TCLOGFONT& other) const
{
    // Names decide first; the numeric fields matter just between descriptions of the same face.
    if (!(faceName == other.faceName))
        return faceName < other.faceName;
    // Lexicographic comparison: with equal heights the widths decide, and so on. Both lists must
    // keep the same field order.
    return std::tie(height, width, escapement, orientation, underline, strikeOut, charSet, outPrecision, clipPrecision,
                    quality, pitchAndFamily) < std::tie(other.height, other.width, other.escapement, other.orientation,
                                                        other.underline, other.strikeOut, other.charSet,
                                                        other.outPrecision, other.clipPrecision, other.quality,
                                                        other.pitchAndFamily);
}

LOGFONTA TCLOGFONT::toLogFont(bool bold, bool italic) const
{
    LOGFONTA font{};
    ztk::string face = faceName.convertToANSI();
    // Copies at most 31 of the 32 bytes; the zeroed struct supplies the terminator for longer
    // names.
    std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    font.lfCharSet = charSet;
    font.lfOutPrecision = outPrecision;
    font.lfClipPrecision = clipPrecision;
    font.lfQuality = quality;
    font.lfPitchAndFamily = pitchAndFamily;
    return font;
}

} // namespace Zfw::Ctrl
