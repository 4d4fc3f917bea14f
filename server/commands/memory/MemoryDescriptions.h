// The parameter descriptions the memory commands share.
#pragma once

#include "CommandImp.h"

namespace CKavrel::describing {

// 2^32 - 1, the largest unsigned 32-bit value; a double holds it exactly.
inline constexpr double kMaxUnsigned32 = 4294967295.0;

inline constexpr ValueDescriptionFields address{.name = L"address", .type = 1, .maxValue = kMaxUnsigned32};
inline constexpr ValueDescriptionFields size{.name = L"size", .type = 1, .maxValue = kMaxUnsigned32};
// Optional and last in its lists, so a command can tell from the argument count whether it was
// given.
inline constexpr ValueDescriptionFields fileName{.name = L"[filename]", .type = 3, .maxValue = kMaxUnsigned32,
                                                 .isOptional = true};
// Optional because a read that saves its data to a file has no array to return.
inline constexpr ValueDescriptionFields buffer{.name = L"buffer", .type = 1, .maxValue = 255, .isArray = true,
                                               .isOptional = true};
// The byte array to write, named "Filename".
inline constexpr ValueDescriptionFields writeData{.name = L"Filename", .type = 1, .maxValue = 255, .isArray = true,
                                                  .allowEmpty = true};
// When it is left out, the data array's lower bound alone gives the address.
inline constexpr ValueDescriptionFields writeAddress{.name = L"[Address]", .type = 1, .maxValue = kMaxUnsigned32,
                                                     .isOptional = true};

} // namespace CKavrel::describing
