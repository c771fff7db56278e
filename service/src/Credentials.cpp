/*
 * Makes and checks secrets with libsodium and limits attempts per key. Passcodes get a slow salted
 * hash whose text carries its own parameters, while tokens, being 32 random bytes already, get a
 * fast digest that is the same each time and so can serve as a lookup key. Attempts are counted in
 * memory, so a restart forgets them.
 */
#include "Credentials.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace vellane::service {

namespace {

// Interactive cost with a smaller memory bound, so that a few sign-ins at
// once stay within the service's memory.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMem = 32u * 1024u * 1024u;

std::string hex(const unsigned char* data, size_t size) {
    // The extra byte is for the closing zero that sodium_bin2hex writes; it is cut off again
    // below.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

}  // namespace

std::string hashSecret(const std::string& secret) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), kOps, kMem) != 0)
        throw std::runtime_error("out of memory while hashing");
    return out;
}

bool verifySecret(const std::string& hash, const std::string& secret) {
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), secret.data(), secret.size()) == 0;
}

std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string tokenDigest(const std::string& token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return hex(digest, sizeof digest);
}

std::string randomCode(int length, const std::string& alphabet) {
    std::string out;
    for (int i = 0; i < length; ++i)
        out += alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
    return out;
}

std::string randomPasscode(int length) {
    std::string runes = "12345678";
    // Fisher-Yates over the eight runes; the first `length` are the code.
    for (int i = 7; i > 0; --i) std::swap(runes[i], runes[randombytes_uniform(static_cast<uint32_t>(i + 1))]);
    // A length above 8 still gives eight runes, as substr stops at the end.
    return runes.substr(0, static_cast<size_t>(length));
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool Throttle::allow(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (entries_.size() > 100000) entries_.clear();  // bounded; a flood only resets the counts
    Entry& e = entries_[key];
    // A count of zero marks an entry just created, whose start is not set yet.
    if (e.count == 0 || now - e.start > window_) {
        e.count = 0;
        e.start = now;
    }
    // Refused attempts count too, but start stays put, so they do not prolong the window. With a
    // limit of 3, the fourth call within it is refused.
    return ++e.count <= limit_;
}

void Throttle::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

}  // namespace vellane::service
