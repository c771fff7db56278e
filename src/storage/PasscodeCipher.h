#pragma once

// Protects the remembered passcode. The key is random, made on first use and
// kept in an owner-only file beside the application database, outside the
// user database (which can be uploaded for support).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace vellane::storage {

class PasscodeCipher {
public:
    // Reads the key from `keyFile`, or makes one there when the file is
    // missing. Throws std::runtime_error when neither is possible.
    explicit PasscodeCipher(const QString& keyFile);

    QString encrypt(const QString& passcode) const;
    // Gives the passcode back. A value of the digits 1 to 8 alone was stored
    // in clear by earlier versions and comes back unchanged. Nothing when the
    // value is neither (another key, a damaged row).
    std::optional<QString> decrypt(const QString& stored) const;

    static bool isClearPasscode(const QString& stored);

private:
    QByteArray key_;
};

}  // namespace vellane::storage
