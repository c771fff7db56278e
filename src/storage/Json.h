#pragma once

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <stdexcept>
#include <vector>

namespace vellane::storage {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads stored JSON text into a list: an array gives its elements, any other
// value (an empty array too) a list of one. Text that is not JSON throws.
std::vector<QJsonValue> parseJSONstring(const QString& text);

}  // namespace vellane::storage
