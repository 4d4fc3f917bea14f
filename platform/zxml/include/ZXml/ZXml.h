// The whole XML library.
#pragma once

#include "ZXml/Document.h"
#include "ZXml/Exception.h"
#include "ZXml/Node.h"
