/*
 * Sends a request to the handler whose method and path pattern fit it, once the caller has shown a
 * right to that route. dispatch walks the constant table kRoutes from top to bottom, matches
 * compares one pattern with the path segments, and checkOwner ties the bearer token to the account
 * the request names. accountOfToken does the token lookup in the database. When ownership is
 * proven, the account number is left in request.caller before the handler runs; routes open to
 * anyone leave that field as it was.
 */
#include "Routes.h"

#include "Accounts.h"
#include "Handlers.h"
#include "PathCodec.h"

namespace vellane::service {

namespace {

using namespace handlers;
constexpr auto Get = Method::Get;
constexpr auto Post = Method::Post;
constexpr auto Put = Method::Put;
constexpr auto Delete = Method::Delete;
constexpr auto Anyone = Access::Anyone;
constexpr auto Owner = Access::Owner;

// The first route whose method and path fit wins, so the specific paths
// stand before the general ones.
// clang-format off
constexpr Route kRoutes[] = {
    {Post,   "api/verCheck",                            Anyone, postVersionCheck},
    {Get,    "api/verCheck",                            Anyone, getVersionCheck},
    {Post,   "api/error",                               Anyone, postError},
    {Get,    "api/rateUs",                              Anyone, getRateUs},
    {Get,    "api/tiles/all",                           Anyone, getTileList},
    {Get,    "api/tiles/mega",                          Anyone, getTileColours},
    {Get,    "api/tokens/all",                          Anyone, getTokenIcons},
    {Post,   "api/FWSMailer",                           Anyone, postRelayMail},
    {Get,    "stream",                                  Access::QueryOwner, openStream},
    {Get,    "files/{}/{}/{}",                          Anyone, getFile},
    {Post,   "upload",                                  Access::Uploader, postUpload},

    {Get,    "api/accounts/{}",                         Anyone, lookUpAccount},
    {Get,    "api/accounts/{}/email/{}",                Anyone, lookUpAddress},
    {Post,   "api/accounts/{}/create",                  Anyone, createAccount},
    {Post,   "api/accounts/{}",                         Anyone, signIn},
    {Post,   "api/accounts/{}/forgot",                  Anyone, recoverPasscode},
    {Get,    "api/accounts/{}/announcements",           Anyone, getAnnouncements},

    {Put,    "api/accounts/{A}",                        Owner,  putAccount},
    {Delete, "api/accounts/{A}",                        Owner,  deleteAccount},
    {Post,   "api/accounts/{A}/tutorials",              Owner,  postTutorial},
    {Post,   "api/accounts/{A}/favTiles",               Owner,  postFavouriteTile},
    {Delete, "api/accounts/{A}/favTiles/{}",            Owner,  deleteFavouriteTile},
    {Delete, "api/accounts/{A}/friends/{}",             Owner,  deleteFriend},
    {Post,   "api/accounts/{A}/invite",                 Owner,  postInvite},

    {Get,    "api/accounts/{A}/lastsync",               Owner,  getLastSync},
    {Get,    "api/accounts/{A}/lastsync/all",           Owner,  getLastSync},

    {Post,   "api/accounts/{A}/maps",                   Owner,  postMap},
    {Get,    "api/accounts/{A}/maps/prebuilt",          Owner,  getPrebuiltMaps},
    {Put,    "api/accounts/{A}/maps/{}",                Owner,  putMap},
    {Delete, "api/accounts/{A}/maps/{}",                Owner,  deleteMap},
    {Post,   "api/accounts/{A}/maps/{}/clone",          Owner,  cloneMap},
    {Get,    "api/accounts/{A}/maps/{}/share",          Owner,  shareMap},
    {Post,   "api/accounts/{A}/importSharedMap/{}",     Owner,  importSharedMap},
    {Get,    "api/accounts/{A}/mapData/{}",             Owner,  getMapRows},
    {Delete, "api/accounts/{A}/mapData/{}",             Owner,  deleteMapRows},
    {Put,    "api/accounts/{A}/mapData",                Owner,  recentreMap},
    {Put,    "api/accounts/{A}/mapSwath/{}",            Owner,  putSwath},
    {Post,   "api/accounts/{A}/mapSwath/{}/delete",     Owner,  deleteSwath},

    {Post,   "api/accounts/{A}/tokens",                 Owner,  postToken},
    {Put,    "api/accounts/{A}/tokens/{}/{}",           Owner,  putToken},
    {Delete, "api/accounts/{A}/tokens/{}/{}",           Owner,  deleteToken},

    {Get,    "api/accounts/{A}/games",                  Owner,  listGames},
    {Post,   "api/accounts/{A}/games",                  Owner,  createGame},
    {Get,    "api/accounts/{A}/games/{}",               Owner,  getGame},
    {Put,    "api/accounts/{A}/games/{}",               Owner,  putGame},
    {Delete, "api/accounts/{A}/games/{}",               Owner,  deleteGame},
    {Get,    "api/accounts/{A}/games/{}/gameData",      Owner,  getGameData},
    {Get,    "api/accounts/{A}/games/{}/gameData/deleted", Owner, getGameDeleted},
    {Get,    "api/accounts/{A}/games/{}/tiles",         Owner,  getGameTiles},
    {Get,    "api/accounts/{A}/games/{}/tokens",        Owner,  getGameTokens},
    {Get,    "api/accounts/{A}/games/{}/Tokens",        Owner,  getGameDesigns},
    {Put,    "api/accounts/{A}/gameDataTest",           Owner,  putGameRow},

    {Get,    "api/accounts/{A}/chat",                   Owner,  getChat},
    {Post,   "api/accounts/{A}/chat",                   Owner,  postChat},
    {Get,    "api/accounts/{A}/chat/ts",                Owner,  getChatCount},
    {Get,    "api/accounts/{A}/chatters",               Owner,  getChatters},
    {Post,   "api/accounts/{A}/diceSets",               Owner,  putDiceSet},
    {Put,    "api/accounts/{A}/diceSets",               Owner,  putDiceSet},
    {Delete, "api/accounts/{A}/diceSets/{}",            Owner,  deleteDiceSet},

    {Get,    "api/accounts/{A}/{}",                     Owner,  getTable},
};
// clang-format on

bool matches(std::string_view pattern, const std::vector<std::string>& segments, int& ownerIndex) {
    // Pattern and path are walked in step. For "api/accounts/{A}/maps/{}" and the path
    // api/accounts/42/maps/7, {A} sets ownerIndex to 2, {} takes the 7, and i ends at 5, the
    // number of segments, so the pattern fits.
    size_t i = 0;
    // Stays -1 for a pattern without {A}. A failed match can leave an index behind, as when
    // .../{A}/maps is tried on .../42/chat, so the value counts only when the result is true.
    ownerIndex = -1;
    while (!pattern.empty()) {
        const size_t slash = pattern.find('/');
        const std::string_view piece = pattern.substr(0, slash);
        // With no slash left the rest must become empty to end the loop: npos + 1 wraps to 0, and
        // substr(0) would hand back the same piece again.
        pattern = slash == std::string_view::npos ? std::string_view() : pattern.substr(slash + 1);
        // The path is shorter than the pattern; this has to be known before segments[i] is read.
        if (i >= segments.size()) return false;
        // Any segment passes here; whether it is the caller's own account is left to checkOwner.
        if (piece == "{A}")
            ownerIndex = static_cast<int>(i);
        else if (piece != "{}" && piece != segments[i])
            return false;
        ++i;
    }
    // Segments left over mean a longer path: "api/accounts/{}" must not take
    // api/accounts/42/create.
    return i == segments.size();
}

// Accepts digits only, so a sign, a blank or an empty text gives none. Eighteen digits reach at
// most 999999999999999999, below the int64 limit of about 9.22e18, so the sum cannot overflow.
// Leading zeros pass: "007" gives 7.
std::optional<std::int64_t> accountNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The account named in the path (or the query) must be the token's own.
std::optional<Reply> checkOwner(Service& service, Request& request, const std::string& named) {
    std::int64_t caller = 0;
    // The token is judged before the name, so a caller without a valid one gets the same answer
    // whatever account is named.
    switch (accountOfToken(service, request.header("authorization"), caller)) {
        case TokenState::None:
            return Reply::error(status::unauthorized, "sign in first");
        case TokenState::Expired:
            return Reply::error(status::expired, "the sign-in has expired");
        case TokenState::Valid:
            break;
    }
    // A name that is no number is refused with the same words as another account's number.
    const auto id = accountNumber(named);
    if (!id || *id != caller) return Reply::error(status::unauthorized, "not your account");
    // Set only after both checks have passed; a refused request keeps the value it came with.
    request.caller = caller;
    return std::nullopt;
}

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const Route> routeTable() {
    return kRoutes;
}

// Searches by the token's digest, as the table is keyed by hash and not by the token's text. The
// out parameter account is written only for Valid, so it must not be read after any other result.
// None stands alike for a missing header, an unknown token and a locked account.
TokenState accountOfToken(Service& service, const std::string& authorization, std::int64_t& account) {
    constexpr std::string_view prefix = "Bearer ";
    // The prefix must match exactly, case included, and a header with nothing after it counts as
    // no token.
    if (!authorization.starts_with(prefix) || authorization.size() == prefix.size()) return TokenState::None;
    const std::string digest = tokenDigest(authorization.substr(prefix.size()));
    Tx tx(service.db);
    auto s = tx.prepare(
        "SELECT t.account, t.expires, a.locked FROM auth_tokens t JOIN accounts a ON a.id = t.account "
        "WHERE t.hash = ?");
    s.bind(1, digest);
    // The join also yields no row for a token whose account is gone.
    if (!s.step()) return TokenState::None;
    if (s.integer(2) != 0) return TokenState::None;  // a locked account opens nothing
    // A token is still good in the very millisecond it expires. As the lock is tested first, an
    // old token of a locked account gives None, not Expired.
    if (s.integer(1) < nowMs()) return TokenState::Expired;
    account = s.integer(0);
    return TokenState::Valid;
}

Reply dispatch(Service& service, Request& request) {
    // A path that is not text (an escape that decodes to no UTF-8) is no name of anything.
    if (request.segments.empty()) return Reply::error(status::bad, "the path is not valid text");
    // The first fit ends the search, even if it is then refused. GET api/accounts/42/chat stops at
    // getChat; only a name that no earlier row takes falls through to getTable in the last one.
    for (const Route& route : kRoutes) {
        int ownerIndex = -1;
        if (route.method != request.method || !matches(route.path, request.segments, ownerIndex)) continue;
        // Each Owner row must contain {A}: without it ownerIndex would still be -1, and the cast
        // would turn that into a huge index.
        if (route.access == Access::Owner) {
            if (auto refused =
                    checkOwner(service, request, request.segments[static_cast<size_t>(ownerIndex)]))
                return *refused;
        } else if (route.access == Access::QueryOwner || route.access == Access::Uploader) {
            // A missing accountName is passed on as empty text, which accountNumber turns down, so
            // even a valid token is refused.
            auto it = request.query.find("accountName");
            if (auto refused = checkOwner(service, request, it == request.query.end() ? "" : it->second))
                return *refused;
        }
        // Every body but an uploaded file is text.
        if (route.access != Access::Uploader && !validUtf8(request.body))
            return Reply::error(status::bad, "the body is not valid text");
        return route.handler(service, request);
    }
    // A known path asked for with a method that no row pairs with it also ends here, for instance
    // PUT on stream.
    return Reply::error(status::missing, "no such thing");
}

}  // namespace vellane::service
