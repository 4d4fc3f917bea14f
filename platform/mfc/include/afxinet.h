#pragma once

// Internet classes (the session and files come with the internet layer).
#include <afx.h>
#include <afx/InternetException.h>
