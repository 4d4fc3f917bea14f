// The shell's two transaction panes, made at the frame's first request for status-bar items
// and handed to it again at every later one: one monitor thread and one repaint timer per
// program. The pane follows the shell's core project.
#pragma once

#include "StatusBarTransaction.h"

namespace TransactionPanes {

// Adds the panes to the set, made on the first call.
void addTo(Zfw::Mfc::StatusBarItem::ItemSet& items);
// Watches the shell's current core project when it changed (after a project was loaded or
// released).
void followProject();
// The pane, null before the first request and after release.
Kavrel6StatusBar::StatusBarItemTransaction* transactionPane();
// Lets the panes go: the monitor thread has ended when the frame holds them no more.
void release();

} // namespace TransactionPanes
