/*
 * Turns what happens to a graph item into calls on its mouse client. The mouse handlers that take
 * a point convert it with toClientPoint and send it along with the state built by getState, so the
 * client sees its own coordinates and the item's flags as they were at the moment of the event.
 * Enter and leave are passed on bare.
 */
#include "zfw/graph/Items.h"

namespace Zfw::Graph {

IEntry::~IEntry() = default;

IConnection::~IConnection() = default;

EntryConnectionState GraphItem::getState() const
{
    // The flags are tested independently, so bits can combine: an item that is both selected and
    // moving reports StateSelected and StateMoving together.
    EntryConnectionState state;
    if (hasFlag(FlagSelected))
        state.stateBits |= EntryConnectionState::StateSelected;
    if (hasFlag(FlagFocused))
        state.stateBits |= EntryConnectionState::StateFocused;
    if (hasFlag(FlagResizing))
        state.stateBits |= EntryConnectionState::StateResizing;
    if (hasFlag(FlagMoving))
        state.stateBits |= EntryConnectionState::StateMoving;
    return state;
}

void GraphItem::onMouseMove(unsigned long keyFlags, CPoint point)
{
    mouseClient().onMouseMove(keyFlags, toClientPoint(point), getState());
}

void GraphItem::onMouseClicked(unsigned long keyFlags, CPoint point, ENUMButton button)
{
    mouseClient().onMouseClicked(keyFlags, toClientPoint(point), button, getState());
}

void GraphItem::onMouseDoubleClicked(unsigned long keyFlags, CPoint point, ENUMButton button)
{
    mouseClient().onMouseDoubleClicked(keyFlags, toClientPoint(point), button, getState());
}

void GraphItem::onMouseButtonDown(unsigned long keyFlags, CPoint point, ENUMButton button)
{
    mouseClient().onMouseButtonDown(keyFlags, toClientPoint(point), button, getState());
}

void GraphItem::onMouseButtonUp(unsigned long keyFlags, CPoint point, ENUMButton button)
{
    mouseClient().onMouseButtonUp(keyFlags, toClientPoint(point), button, getState());
}

void GraphItem::onMouseEnter() { mouseClient().onMouseEnter(); }

void GraphItem::onMouseLeave() { mouseClient().onMouseLeave(); }

} // namespace Zfw::Graph
