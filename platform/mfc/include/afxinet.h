#pragma once

// Internet classes: the WinInet session, its files and exception.
#include <afx.h>
#include <afx/InternetException.h>
#include <afx/Internet.h>
