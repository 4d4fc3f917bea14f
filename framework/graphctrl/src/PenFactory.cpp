/*
 * Keeps GDI pens in the shared list m_Pens, with style, width and colour as the description they
 * are compared by. Callers get a plain pointer and must not delete it, since the list is released
 * at exit.
 */
#include "zfw/graph/PenFactory.h"

#include "GdiCache.h"

namespace Zfw::Graph::Pens {

LOGPen::LOGPen(int, int penWidth, COLORREF penColour) : style(PS_SOLID), width(penWidth), colour(penColour) {}

bool LOGPen::operator==(const LOGPen& other) const
{
    return style == other.style && width == other.width && colour == other.colour;
}

Pen::Pen(const LOGPen& description) : logPen(description)
{
    CreatePen(description.style, description.width, description.colour);
}

PenFactory::~PenFactory() { GdiCache::release(m_Pens); }

Pen* PenFactory::findPen(const LOGPen& description) { return GdiCache::find(m_Pens, description, &Pen::logPen); }

CPen* PenFactory::getPen(const LOGPen& description)
{
    // Built on the first call, after m_Pens when the library has loaded, so it is destroyed before
    // the list it releases.
    static PenFactory factory; // deletes the cached pens at exit
    return GdiCache::get(m_Pens, description, &Pen::logPen);
}

} // namespace Zfw::Graph::Pens
