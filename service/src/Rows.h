#pragma once

#include <QJsonObject>

#include <optional>

namespace vellane::service {

// A tile or token row as the client sends it, cut to the known columns;
// none when its keys are missing or of the wrong kind.
std::optional<QJsonObject> cleanRow(const QJsonObject& raw, bool withGame);

inline constexpr int kTokenBlob = 999;  // the `blob` of a placed token
bool isTokenRow(const QJsonObject& row);

}  // namespace vellane::service
