/*
 * Flattens a nested JSON table into a plain list of key codes by recursion, appending to one
 * shared vector.
 */
#include "core/shortcuts/ShortcutTable.h"

#include <QJsonArray>

#include <optional>

namespace vellane::core {

namespace {

// A text must be a number as a whole: " 65 " counts as 65, while "65a" gives nothing.
std::optional<int> codeValue(const QJsonValue& v) {
    if (v.isDouble()) return v.toInt();
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

void collect(const QJsonObject& table, std::vector<int>& out) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        // The list ["65", 66] adds only 65. Codes found twice are kept twice, and objects inside
        // arrays are not walked.
        if (it.key() == "keyCode" && it.value().isArray()) {
            const auto list = it.value().toArray();
            if (!list.isEmpty())
                if (auto code = codeValue(list.first())) out.push_back(*code);
        } else if (it.value().isObject()) {
            collect(it.value().toObject(), out);
        }
    }
}

}  // namespace

std::vector<int> populateShortCutList(const QJsonObject& table) {
    std::vector<int> out;
    collect(table, out);
    return out;
}

}  // namespace vellane::core
