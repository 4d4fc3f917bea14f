#pragma once

// Core of the MFC layer: objects and run-time classes, strings, exceptions, files, archives, arrays.
#include <afx/AfxApi.h>
#include <afx/Object.h>
#include <afx/String.h>
#include <afx/Exception.h>
#include <afx/File.h>
#include <afx/Archive.h>
#include <afx/Collections.h>
#include <afx/Geometry.h>
