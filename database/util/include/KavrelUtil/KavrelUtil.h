// The object-model utility library: everything it exports.
#pragma once

#include "KavrelUtil/DatabaseQueries.h"
#include "KavrelUtil/ErrorMessage.h"
#include "KavrelUtil/KavrelUtilError.h"
#include "KavrelUtil/ObjectModel.h"
#include "KavrelUtil/Properties.h"
