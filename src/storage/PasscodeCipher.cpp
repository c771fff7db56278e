/*
 * Enciphers a short text with libsodium's secret box under a key held in a file, and gives it back
 * on request. Construction loads the key or creates it, so both directions can rely on one of the
 * right length. The stored form is a prefix followed by Base64 of nonce, authentication tag and
 * ciphertext, and decrypting takes it apart in that order.
 */
#include "storage/PasscodeCipher.h"

#include <sodium.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <stdexcept>

namespace vellane::storage {

namespace {

// Every enciphered form starts with this, so none is made of digits alone.
const QString kPrefix = QStringLiteral("sb1:");

void initSodium() {
    // A repeated call returns 1, not an error, so several ciphers can be constructed.
    if (sodium_init() < 0) throw std::runtime_error("The cipher library cannot start.");
}

QByteArray readKey(const QString& path) {
    QFile file(path);
    // A missing and an unreadable file both give an empty key, which the constructor treats as a
    // reason to make a new one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The key's folder is the owner's alone, whether it was there or not.
void makePrivateFolder(const QString& folder) {
    // A folder needs the execute right before its owner can reach the files in it.
    const auto owner = kOwnerOnly | QFileDevice::ExeOwner;
    const QFileInfo info(folder);
    if (!info.isDir() && !(QDir().mkpath(info.absolutePath()) && QDir().mkdir(folder, owner)))
        throw std::runtime_error(("Cannot make the folder " + folder).toStdString());
    // mkdir applied the rights only to a folder it created; this covers one that already existed.
    if (!QFile::setPermissions(folder, owner))
        throw std::runtime_error(("Cannot make the folder " + folder + " private").toStdString());
}

QByteArray makeKey(const QString& path) {
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    makePrivateFolder(QFileInfo(path).absolutePath());
    // Created owner-only, never readable by others for a moment; a damaged
    // key of the wrong length goes first.
    QFile::remove(path);
    QFile file(path);
    // NewOnly refuses a file that has reappeared since the removal, and the flush brings write
    // errors out before the key is used.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) || file.write(key) != key.size() ||
        !file.flush())
        throw std::runtime_error(("Cannot write the key file " + path).toStdString());
    return key;
}

}  // namespace

PasscodeCipher::PasscodeCipher(const QString& keyFile) {
    initSodium();
    key_ = readKey(keyFile);
    // Values enciphered under a replaced key can no longer be read; decrypt gives nothing for
    // them.
    if (key_.size() != crypto_secretbox_KEYBYTES) key_ = makeKey(keyFile);
}

bool PasscodeCipher::isClearPasscode(const QString& stored) {
    if (stored.isEmpty()) return false;
    // "1288" counts as clear, "1290" does not because of the 9 and the 0.
    for (QChar c : stored)
        if (c < '1' || c > '8') return false;
    return true;
}

QString PasscodeCipher::encrypt(const QString& passcode) const {
    const QByteArray plain = passcode.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh nonce makes each result differ even for the same passcode, so stored forms cannot be
    // compared with each other.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key_.data()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> PasscodeCipher::decrypt(const QString& stored) const {
    if (isClearPasscode(stored)) return stored;
    if (!stored.startsWith(kPrefix)) return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Keeps the subtraction below from giving a negative size.
    if (box.size() < overhead) return std::nullopt;
    QByteArray plain(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // Opening checks the tag first, so a changed value or a different key fails here and yields no
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

}  // namespace vellane::storage
