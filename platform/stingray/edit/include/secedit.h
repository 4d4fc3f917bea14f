#pragma once

// The syntax-colouring edit kit: languages, the text model, its controller, view and control.
#include <secedit/Language.h>
#include <secedit/Edit.h>
#include <secedit/Controller.h>
#include <secedit/View.h>
