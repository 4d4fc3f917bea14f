// The object-model utility library: everything it exports.
#pragma once

#include "KavrelUtil/Buses.h"
#include "KavrelUtil/Components.h"
#include "KavrelUtil/Connectors.h"
#include "KavrelUtil/DatabaseQueries.h"
#include "KavrelUtil/ErrorMessage.h"
#include "KavrelUtil/KavrelUtilError.h"
#include "KavrelUtil/ObjectModel.h"
#include "KavrelUtil/Properties.h"
