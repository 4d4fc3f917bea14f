#pragma once

// The framework's customisable toolbar, menu bar and dock bar.
#include "Zfw/Stingray/CustomDockBar.h"
#include "Zfw/Stingray/CustomMenuBar.h"
#include "Zfw/Stingray/CustomToolBar.h"
