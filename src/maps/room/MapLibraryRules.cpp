/*
 * Holds the word lists of the map library and the rules that work on them: which categories are
 * shown, how the board is paged, what a copied map is called and how the mail links are put
 * together. The functions keep no state apart from constant lists, so callers pass in the current
 * state and keep the result. A tap on a chip goes through chipTap, whose answer is the push that
 * pushCategories applies; boardPage likewise yields what boardHeader puts into words.
 */
#include "maps/room/MapLibraryRules.h"

#include <QUrl>

#include <algorithm>

namespace vellane::maps {

// A category's number is its place in this list, so moving or inserting a word changes what every
// number already in use means.
const std::array<QString, kCategoryCount>& mapCategories() {
    static const std::array<QString, kCategoryCount> words = {"generic", "dungeon",   "castle", "town",
                                                              "wilds",   "arena",     "ship",   "peaks",
                                                              "holy",    "labyrinth", "tome"};
    return words;
}

std::optional<QString> categoryWord(long long index) {
    // Checked before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= kCategoryCount) return std::nullopt;
    return mapCategories()[static_cast<std::size_t>(index)];
}

int categoryIndex(const QString& word) {
    const auto& words = mapCategories();
    const auto it = std::find(words.begin(), words.end(), word);
    // An unknown word gives 0, the same answer as "generic"; "town" gives 3.
    return it == words.end() ? 0 : static_cast<int>(it - words.begin());
}

const std::vector<QString>& defaultMapNames() {
    static const std::vector<QString> names = {
        "Wonder Where",       "No Where",         "Any Where",           "Some Where",
        "Forgotten Name",     "No Man's Land",    "Here Be Dragons",     "A Scrap o' Parchment",
        "A Nice Map",         "Ever Ever Land",   "Atlas Maior",         "Here and There",
        "... And Back Again", "As Yet Uncharted", "Undiscovered Country"};
    return names;
}

const std::vector<QString>& defaultMapDescriptions() {
    static const std::vector<QString> texts = {
        "It is an arid land, desolate, one made of brittle parchment, the yellowed paper stretched as far "
        "as the eye can see. And the grid! Oh, the grid!",
        "Perhaps this land is yet untouched by the soiled boots of adventurers, or perhaps, it is trod well.",
        "A land unspoiled, such as the blanket of winter's first snow.",
        "Beware! Peril awaits for all that so enter.",
        "What description would be befitting of a land so grandeous, its streams as pure crystal, its peaks "
        "tearing through the very heavens?"};
    return texts;
}

namespace {
bool inList(const std::vector<QString>& list, const QString& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}
}  // namespace

// The whole text must match, capitals included: "A Nice Map" is a default name, "a nice map" is
// not.
bool isDefaultMapName(const QString& name) {
    return inList(defaultMapNames(), name);
}

bool isDefaultMapDescription(const QString& description) {
    return inList(defaultMapDescriptions(), description);
}

QString sortText(MapSort sort) {
    return sort == MapSort::Alpha ? QStringLiteral("alpha") : QStringLiteral("chrono");
}

MapSort sortFrom(const QString& text) {
    // Any text other than exactly "alpha" falls back to the chronological order.
    return text == QLatin1String("alpha") ? MapSort::Alpha : MapSort::Chrono;
}

// With maps only in 1 and 3 and everything shown, Only 3 leaves {3}; the nine categories without
// maps are added back, so all but 1 are live. Toggling 1 then shows everything again, while
// toggling 3 off would leave nothing to see and so also gives everything.
LiveCategories pushCategories(LiveCategories live, ChipPush push, const std::vector<int>& withMaps) {
    using Kind = ChipPush::Kind;
    if (push.kind == Kind::Only) {
        live = {push.category};
    } else if (push.kind == Kind::Toggle) {
        // erase returns how many it removed, so 0 means the category was off and is now put in.
        if (!live.erase(push.category)) live.insert(push.category);
    }
    const auto all = [] {
        LiveCategories every;
        for (int n = 0; n < kCategoryCount; ++n) every.insert(n);
        return every;
    };
    if (live.empty() || push.kind == Kind::All) return all();
    // Categories without maps always count as shown.
    for (int n = 0; n < kCategoryCount; ++n)
        if (std::find(withMaps.begin(), withMaps.end(), n) == withMaps.end()) live.insert(n);
    // Testing for an empty set is not enough here, since the categories without maps have just
    // been added; only those with maps count.
    const bool anyWithMaps =
        std::any_of(withMaps.begin(), withMaps.end(), [&](int n) { return live.count(n) > 0; });
    return anyWithMaps ? live : all();
}

// From the full set the first tap narrows to one category; after that, taps switch single ones on
// and off.
ChipPush chipTap(const LiveCategories& live, int category) {
    const bool everything = static_cast<int>(live.size()) == kCategoryCount;
    return {.kind = everything ? ChipPush::Kind::Only : ChipPush::Kind::Toggle, .category = category};
}

BoardPage boardPage(int first, int count, int perPage) {
    BoardPage page;
    // Also keeps the divisions below from dividing by zero; the page returned holds its default
    // values.
    if (count <= 0 || perPage <= 0) return page;
    page.pageCount = (count + perPage - 1) / perPage;
    const int lastStart = (page.pageCount - 1) * perPage;
    // A start beyond the end, as after deletions, lands on the last page. With 23 maps, 10 to a
    // page and first 25, there are 3 pages, the start becomes 20, last is 23 (one past the final
    // map) and there is no way forward.
    first = std::clamp(first, 0, lastStart);
    page.first = first - first % perPage;
    page.last = std::min(page.first + perPage, count);
    page.pageNumber = page.first / perPage + 1;
    page.canGoBack = page.first > 0;
    page.canGoForward = page.first + perPage < count;
    return page;
}

QString boardHeader(const BoardPage& page) {
    if (page.empty()) return QStringLiteral("Tap a blank sheaf to begin.");
    return QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount);
}

// "Keep" becomes "Keep (forgery)", and "Keep (forgery 2)" becomes "Keep (forgery 3)". Anything
// after the closing bracket is dropped.
ForgeryName forgeryName(const QString& name, const std::function<bool(const QString&)>& taken) {
    static const QString mark = QStringLiteral(" (forgery");
    ForgeryName out;
    const int at = name.indexOf(mark);
    if (at >= 0) {
        out.base = name.left(at);
        const int from = at + mark.size();
        const int close = name.indexOf(')', from);
        bool ok = false;
        // Without a closing bracket the rest of the name is read. Where no number is found it
        // counts as 0, so "Keep (forgery)" gives "Keep (forgery 1)".
        const int n = name.mid(from, close < 0 ? -1 : close - from).trimmed().toInt(&ok);
        out.name = out.base + mark + ' ' + QString::number((ok ? n : 0) + 1) + ')';
    } else {
        out.base = name;
        out.name = name + mark + ')';
    }
    // If the first choice is taken, counting starts at 2 whatever number the name had, and takes
    // the first free one. The loop ends only when taken answers false.
    for (int k = 2; taken(out.name); ++k) out.name = out.base + mark + ' ' + QString::number(k) + ')';
    return out;
}

namespace {
// Escapes characters such as & and ? so that a map's name cannot end the body or start another
// field of the link.
QString enc(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
QString breaks(int n) {
    // Already encoded, so it must not go through enc, which would turn each % into %25.
    return QStringLiteral("%0D%0A").repeated(n);
}
}  // namespace

QString shareMailLink(const QString& mapName, const QString& code, const QString& downloadPage) {
    const QString body = enc("Download the map I've created in the Vellane - ") + enc(mapName) + ".%0D%0A" +
                         enc("Input this code : ") + enc(code) + breaks(2) +
                         enc("If you don't already have the Vellane, you can download it here:") + breaks(1) +
                         enc(downloadPage) + breaks(5);
    return "mailto:<INSERT%20EMAIL%20ADRESS>?subject=Check%20Out%20My%20Map!&body=" + body;
}

QString submitMailLink(const QString& submissionAddress, const QString& mapName, const QString& code,
                       const QString& userName) {
    const QString body = enc("I'd like to submit my map - ") + enc(mapName) +
                         enc(" - to the battlemap archives.") + breaks(1) + enc("MAP CODE : ") + enc(code) +
                         breaks(2) + enc("Submitted by: ") + enc(userName) + breaks(6);
    // enc also escapes the @ of the address, so that one is put back.
    return "mailto:" + enc(submissionAddress).replace("%40", "@") +
           "?subject=Battlemap%20Submission&body=" + body;
}

bool isImportCode(const QString& typed) {
    // Only the length is tested, and spaces count: five characters followed by a space are
    // refused.
    return typed.size() == 5;
}

}  // namespace vellane::maps
