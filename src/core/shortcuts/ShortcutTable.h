#pragma once

#include <QJsonObject>
#include <vector>

namespace vellane::core {

// The key codes in use: the first code of every "keyCode" list anywhere in
// the table, walked depth first. Codes stored as texts of digits count by
// their value.
std::vector<int> populateShortCutList(const QJsonObject& table);

}  // namespace vellane::core
