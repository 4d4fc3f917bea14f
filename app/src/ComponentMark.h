// The mark of the GUI processes that show an electronic component: the property
// "Kavrel Process ID", the decimal process ids joined by ":".
#pragma once

#include <string>

#include "CKavrel7Pointers.h"

namespace ComponentMark {

constexpr const char* kProperty = "Kavrel Process ID";

// The value with the id among its elements (added at the end when missing).
std::string withId(const std::string& value, const std::string& id);
// The value without the id and one adjoining separator; unchanged when the id is not in it.
std::string withoutId(const std::string& value, const std::string& id);

// This process's id, in decimal.
std::string processId();
// Adds this process to the component's mark, written also when it did not change.
void mark(const IKV_ElectronicComponentPtr& component);
// Takes this process out of the mark; the property goes when nothing is left.
void unmark(const IKV_ElectronicComponentPtr& component);

} // namespace ComponentMark
