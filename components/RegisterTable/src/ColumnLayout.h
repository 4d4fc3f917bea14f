// The listing's column layout as kept in a settings object: one value per column,
// "DatabaseRegistersViewSetting/Headers/<column>" = its width in decimal, and the columns' order
// in "DatabaseRegistersViewSetting/ColumnOrder" ("|"-joined names; readers that do not know it
// take the columns in the settings' name order).
#pragma once

#include "grid/ColumnHeader.h"

#include <CKavrel7Pointers.h>
#include <ztk/auto_ptr.h>

#include <functional>
#include <string>
#include <vector>

namespace RegisterTable {

using ColumnHeaders = std::vector<ztk::auto_ptr<KavrelCtrls::ColumnHeader>>;

inline constexpr const char* kHeadersPrefix = "DatabaseRegistersViewSetting/Headers";
inline constexpr const char* kColumnOrderName = "DatabaseRegistersViewSetting/ColumnOrder";

// Name 250, Address 100, BitSize 80, Value 100, each with the next id.
ColumnHeaders defaultColumns(const std::function<int()>& nextId);

// The stored columns in their stored order (name order without one), each with the next id;
// empty when none is stored. Raises _com_error for the settings' failures and kcl::EConversion
// for a width that is no number.
ColumnHeaders readColumns(const IKV_SettingsPtr& settings, const std::function<int()>& nextId);

// Replaces the stored columns by the headers' names, widths and order.
void storeColumns(const IKV_SettingsPtr& settings, const ColumnHeaders& headers);

} // namespace RegisterTable
