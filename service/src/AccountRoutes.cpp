#include <QFile>

#include <filesystem>
#include <set>

#include "Accounts.h"
#include "CallerAddress.h"
#include "Handlers.h"

namespace vellane::service::handlers {

namespace {

constexpr std::int64_t kTokenLifetimeMs = 180LL * 24 * 3600 * 1000;
constexpr std::int64_t kRecoveryLifetimeMs = 24LL * 3600 * 1000;
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// The options an account keeps for the client; anything else is not stored.
const std::set<QString> kOptionKeys = {"mapSort",
                                       "alwaysLock",
                                       "lockTimeout",
                                       "wiggleToken",
                                       "foeTokenRingRandom",
                                       "dragMomentum",
                                       "mapLockDevice",
                                       "useMasking",
                                       "rememberMe",
                                       "realisticFOW",
                                       "readabilityMode",
                                       "mapCenterPin",
                                       "mapZoomedIn",
                                       "soundsOn",
                                       "currentVolume",
                                       "playerTokenIndicator",
                                       "iaAlert"};

// A new account starts with the application's own defaults. Every key is
// given: the application reads a missing one as false, which would leave a
// new player without the lock on sign-in or on idle, masking or momentum.
QJsonObject defaultOptions() {
    return {{"mapSort", "chrono"},
            {"alwaysLock", true},
            {"lockTimeout", true},
            {"wiggleToken", true},
            {"foeTokenRingRandom", true},
            {"dragMomentum", true},
            {"mapLockDevice", false},
            {"useMasking", true},
            {"rememberMe", false},
            {"realisticFOW", true},
            {"readabilityMode", false},
            {"mapCenterPin", true},
            {"mapZoomedIn", true},
            {"soundsOn", true},
            {"currentVolume", 8},
            {"playerTokenIndicator", true},
            {"iaAlert", false}};
}

// The whole record, for the owner once the passcode was accepted: options
// and state, never the address, a hash or a token.
QJsonObject accountRecord(const Account& a) {
    QJsonObject r = defaultOptions();
    for (auto it = a.options.begin(); it != a.options.end(); ++it) r[it.key()] = it.value();
    r["Exists"] = true;
    r["ID"] = static_cast<qint64>(a.id);
    r["userName"] = qs(a.name);
    r["SessID"] = "";
    r["locked"] = a.locked;
    r["newUser"] = a.lastLogon == 0;
    r["lastLogon"] = a.lastLogon == 0 ? 0 : static_cast<qint64>((nowMs() - a.lastLogon) / kDayMs);
    return r;
}

// What anyone may learn of an account before its passcode: what the title
// page decides on (who it is, whether the lock or the remembered passcode
// follows) and how the lock page looks and sounds. The other options, the
// maker's lock and the days since the last sign-in come with the passcode.
QJsonObject lookUpRecord(const Account& a) {
    const QJsonObject all = accountRecord(a);
    QJsonObject r{
        {"Exists", true}, {"ID", all.value("ID")}, {"userName", all.value("userName")}, {"SessID", ""}};
    for (const char* key : {"alwaysLock", "rememberMe", "readabilityMode", "soundsOn", "currentVolume"})
        r[key] = all.value(key);
    return r;
}

std::string issueToken(Tx& tx, std::int64_t account) {
    std::string token = newToken();
    const std::int64_t now = nowMs();
    tx.exec("INSERT INTO auth_tokens(hash, account, issued, expires) VALUES(?, ?, ?, ?)", tokenDigest(token),
            account, now, now + kTokenLifetimeMs);
    return token;
}

Reply unknownAccount() {
    return Reply::json(QJsonObject{{"Exists", false},
                                   {"SessID", qs(randomCode(16, "abcdefghijklmnopqrstuvwxyz0123456789"))}});
}

// A throttled attempt is answered exactly as a wrong passcode: a guesser
// learns nothing from it, not even that the throttle holds.
Reply wrongPasscode() {
    return Reply::error(status::unauthorized, "wrong name or passcode");
}

// One sign-in attempt, counted before the passcode is looked at and given back
// when it was right. From a place the account has signed in from, only that
// place's own attempts count; from anywhere else, the attempts of all
// strangers together, and those of the caller at every account.
class SignInAttempt {
public:
    SignInAttempt(Service& service, std::int64_t account, const std::string& place, bool known)
        : service_(service), account_(std::to_string(account)), place_(place), known_(known) {
        const std::int64_t now = nowMs();
        if (known_)
            allowed_ = service_.signInByPlace.allow(placeKey(), now);
        else
            allowed_ =
                service_.signInByPeer.allow(place_, now) && service_.signInByStranger.allow(account_, now);
    }
    bool allowed() const { return allowed_; }
    void succeeded() {
        const std::int64_t now = nowMs();
        if (known_) {
            service_.signInByPlace.giveBack(placeKey(), now);
        } else {
            service_.signInByPeer.giveBack(place_, now);
            service_.signInByStranger.giveBack(account_, now);
        }
    }

private:
    std::string placeKey() const { return account_ + " " + place_; }
    Service& service_;
    const std::string account_;
    const std::string place_;
    const bool known_;
    bool allowed_ = false;
};

std::string passcodeOf(const Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return {};
    return str(body.toObject().value("password"));
}

std::string runeText(const std::string& code) {
    std::string out;
    for (char c : code) {
        if (!out.empty()) out += ", then ";
        out += "rune ";
        out += c;
    }
    return out;
}

}  // namespace

Reply lookUpAccount(Service& service, Request& r) {
    const std::string& key = r.segment(2);
    // Nobody signs in by number: a walk of ids learns no names.
    if (isAccountNumber(key)) return unknownAccount();
    Tx tx(service.db);
    auto account = findAccount(tx, key);
    if (!account) return unknownAccount();
    return Reply::json(lookUpRecord(*account));
}

Reply lookUpAddress(Service& service, Request& r) {
    Tx tx(service.db);
    const std::string& address = r.segment(4);
    const bool exists = address.find('@') != std::string::npos && findAccount(tx, address).has_value();
    return Reply::json(QJsonObject{{"Exists", exists}});
}

Reply createAccount(Service& service, Request& r) {
    const std::string name = r.segment(2);
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const std::string code = str(body.toObject().value("password"));
    const std::string email = str(body.toObject().value("email"));
    if (!validUserName(name) || !validEmail(email) || !validPasscode(code))
        return Reply::error(status::gone, "that name, address or passcode cannot be used");
    const std::string place = placeOf(r.peer);
    if (!service.createByPeer.allow(place, nowMs()))
        return Reply::error(status::gone, "too many new accounts; try later");
    {
        Tx tx(service.db);
        if (findAccount(tx, name)) return Reply::error(status::gone, "that name is taken");
    }
    Reply later;
    later.deferred = [&service, name, email, code, place]() -> Reply {
        const std::string hash = hashSecret(code);
        Tx tx(service.db);
        if (findAccount(tx, name)) return Reply::error(status::gone, "that name is taken");
        tx.exec("INSERT INTO accounts(name, email, pass_hash, options, created) VALUES(?, ?, ?, ?, ?)", name,
                email, hash, toText(defaultOptions()), nowMs());
        const std::int64_t id = tx.lastInsertId();
        const std::string token = issueToken(tx, id);
        rememberPlace(tx, id, place, nowMs());
        tx.commit();
        // The welcome never carries the passcode: mail is not a safe place for
        // it. It goes out on its own: the account is there whether or not it
        // arrives.
        service.mail.post(
            {email, "Welcome to the Vellane",
             "Welcome, " + name +
                 ".\n\nYour account is ready. Sign in with your name and the runes you chose.\n"});
        Tx read(service.db);
        QJsonObject record = accountRecord(*accountById(read, id));
        // Entering with this answer counts as the first sign-in.
        read.exec("UPDATE accounts SET last_logon = ? WHERE id = ?", nowMs(), id);
        read.commit();
        record["auth_token"] = qs(token);
        record["EmailAddress"] = qs(email);
        return Reply::json(record);
    };
    return later;
}

Reply signIn(Service& service, Request& r) {
    const std::string key = r.segment(2);
    const std::string code = passcodeOf(r);
    const std::string place = placeOf(r.peer);
    std::optional<Account> account;
    std::string recoveryHash;
    bool known = false;
    {
        Tx tx(service.db);
        account = findAccount(tx, key);
        if (account) {
            recoveryHash = tx.text("SELECT pass_hash FROM recovery WHERE account = ? AND expires > ?",
                                   account->id, nowMs())
                               .value_or("");
            known = knownPlace(tx, account->id, place);
        }
    }
    if (!account || !validPasscode(code)) return wrongPasscode();
    Reply later;
    later.deferred = [&service, account = *account, code, recoveryHash, place, known]() -> Reply {
        SignInAttempt attempt(service, account.id, place, known);
        if (!attempt.allowed()) return wrongPasscode();
        const bool current = verifySecret(account.passHash, code);
        const bool recovered = !current && verifySecret(recoveryHash, code);
        if (!current && !recovered) return wrongPasscode();
        attempt.succeeded();
        // The owner is told, and nothing more: no token opens a locked account.
        if (account.locked) return Reply::json(QJsonObject{{"Exists", true}, {"locked", true}});
        Tx tx(service.db);
        if (recovered) {
            // The mailed passcode replaces the old one once it is used.
            tx.exec("UPDATE accounts SET pass_hash = ? WHERE id = ?", recoveryHash, account.id);
            tx.exec("DELETE FROM recovery WHERE account = ?", account.id);
        }
        tx.exec("DELETE FROM auth_tokens WHERE account = ? AND expires < ?", account.id, nowMs());
        const std::string token = issueToken(tx, account.id);
        QJsonObject record = accountRecord(account);
        tx.exec("UPDATE accounts SET last_logon = ? WHERE id = ?", nowMs(), account.id);
        rememberPlace(tx, account.id, place, nowMs());
        tx.commit();
        record["auth_token"] = qs(token);
        record["EmailAddress"] = qs(account.email);
        return Reply::json(record);
    };
    return later;
}

Reply recoverPasscode(Service& service, Request& r) {
    std::optional<Account> account;
    {
        Tx tx(service.db);
        account = findAccount(tx, r.segment(2));
    }
    if (!account) return Reply::error(status::missing, "no such account");
    // Beyond the limit nothing is sent, but the answer is the same: the page
    // would otherwise say that the account does not exist.
    const std::int64_t now = nowMs();
    if (!service.recoveryByPeer.allow(placeOf(r.peer), now) ||
        !service.recoveryByAccount.allow(std::to_string(account->id), now))
        return Reply::empty();
    // The new passcode is hashed on the hashing threads and mailed from the
    // mail threads; it is kept only once the mail went.
    Reply later;
    later.deferred = [&service, account = *account, deadline = MailQueue::deadlineFromNow()]() -> Reply {
        const std::string code = randomPasscode(6);
        const std::string hash = hashSecret(code);
        const Mail mail{
            account.email, "Your new Vellane passcode",
            "Hello " + account.name + ",\n\nYour new passcode is " + code +
                ".\nThe lock page shows no numbers: the rune at the top is rune 1, and the others follow "
                "clockwise up to rune 8. Swipe " +
                runeText(code) +
                " without lifting your finger.\n\nIt works for one day. Your old passcode keeps working "
                "until you sign in with the new one.\n"};
        Reply mailing;
        mailing.lane = Reply::Lane::Mail;
        mailing.deferred = [&service, account, mail, hash, deadline]() -> Reply {
            std::string error;
            // 410: the page's refusal; anything else of 400 or more would lock the application.
            if (!service.mail.deliver(mail, deadline, error))
                return Reply::error(status::gone, "the mail could not be sent");
            Tx tx(service.db);
            tx.exec(
                "INSERT INTO recovery(account, pass_hash, expires) VALUES(?, ?, ?) "
                "ON CONFLICT(account) DO UPDATE SET pass_hash = excluded.pass_hash, expires = "
                "excluded.expires",
                account.id, hash, nowMs() + kRecoveryLifetimeMs);
            tx.commit();
            return Reply::empty();
        };
        return mailing;
    };
    return later;
}

Reply getAnnouncements(Service& service, Request&) {
    QFile file(qs(service.options.dataDir + "/announcements.json"));
    if (!file.open(QIODevice::ReadOnly)) return Reply::empty();
    QJsonValue value;
    if (!parseBody(file.readAll().toStdString(), value) || (!value.isArray() && !value.isObject()))
        return Reply::empty();
    return Reply::json(value);
}

Reply putAccount(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject changes = body.toObject();
    if (changes.contains("password")) {
        const std::string code = str(changes.value("password"));
        if (!validPasscode(code)) return Reply::error(status::bad, "a passcode is 3 to 12 runes");
        Reply later;
        later.deferred = [&service, account = r.caller, code]() -> Reply {
            const std::string hash = hashSecret(code);
            Tx tx(service.db);
            tx.exec("UPDATE accounts SET pass_hash = ? WHERE id = ?", hash, account);
            // A new passcode ends every other sign-in.
            tx.exec("DELETE FROM auth_tokens WHERE account = ?", account);
            tx.exec("DELETE FROM recovery WHERE account = ?", account);
            const std::string token = issueToken(tx, account);
            tx.commit();
            return Reply::json(QJsonObject{{"auth_token", qs(token)}});
        };
        return later;
    }
    Tx tx(service.db);
    auto account = accountById(tx, r.caller);
    if (!account) return Reply::error(status::unauthorized, "no such account");
    QJsonObject options = account->options;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (kOptionKeys.count(it.key()) &&
            (it.value().isBool() || it.value().isDouble() || it.value().isString()))
            options[it.key()] = it.value();
    tx.exec("UPDATE accounts SET options = ? WHERE id = ?", toText(options), r.caller);
    tx.commit();
    return Reply::empty();
}

Reply deleteAccount(Service& service, Request& r) {
    Tx tx(service.db);
    std::vector<std::string> files;
    auto uploads = tx.prepare("SELECT file FROM uploads WHERE account = ?");
    uploads.bind(1, r.caller);
    while (uploads.step()) files.push_back(uploads.text(0));
    tx.exec("DELETE FROM uploads WHERE account = ?", r.caller);
    const auto told = vellane::service::deleteAccount(tx, r.caller);
    tx.commit();
    for (const auto& f : files) std::filesystem::remove(service.options.dataDir + "/uploads/" + f);
    Reply reply = Reply::empty();
    for (std::int64_t a : told) reply.words.push_back({a, "inviteStatus"});
    return reply;
}

Reply postTutorial(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const std::string page = str(body.toObject().value("pageName"));
    if (page.empty() || page.size() > 200) return Reply::error(status::bad, "no page");
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    if (!getRecord(tx, r.caller, "tutors", page))
        putRecord(tx, r.caller, "tutors", page,
                  {{"page", qs(page)}, {"lastModified", static_cast<qint64>(now)}}, now);
    tx.commit();
    return Reply::empty();
}

}  // namespace vellane::service::handlers
