#pragma once

// The rules of the map library that need no screen: the category words, the
// default names, the chip selection, the paging of the board, the names of
// copies and the mail links of a shared map.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace vellane::maps {

inline constexpr int kCategoryCount = 11;

// A map's background: the number of one of its six parchments. A stored 0,
// or a number with no parchment, reads as the first.
inline constexpr int kBackgroundCount = 6;
inline int backgroundNumber(std::int64_t stored) {
    return stored >= 1 && stored <= kBackgroundCount ? static_cast<int>(stored) : 1;
}

// The category words by index; the index is what the tables and the service store.
const std::array<QString, kCategoryCount>& mapCategories();
// The word of a stored number, or none for a number outside the table.
std::optional<QString> categoryWord(long long index);
// The number of a word; "generic" (0) for a word the table lacks.
int categoryIndex(const QString& word);

// Names a new map carries until it is named, and the placeholders of the
// description; a name or description equal to one of them counts as unchosen.
const std::vector<QString>& defaultMapNames();
const std::vector<QString>& defaultMapDescriptions();
bool isDefaultMapName(const QString& name);
bool isDefaultMapDescription(const QString& description);

enum class MapSort { Chrono, Alpha };
QString sortText(MapSort sort);
// Anything but "alpha" reads as the newest first.
MapSort sortFrom(const QString& text);

// The categories whose maps are listed.
using LiveCategories = std::set<int>;

// A change of the chip selection: all categories, only one, or one toggled.
struct ChipPush {
    enum class Kind { All, Only, Toggle } kind = Kind::All;
    int category = 0;
};
// The selection after a push, given the categories that have maps. The
// selection holds every category exactly when every category with maps is shown.
LiveCategories pushCategories(LiveCategories live, ChipPush push, const std::vector<int>& withMaps);
// What a tap on a chip pushes: from all, only that chip; else a toggle.
ChipPush chipTap(const LiveCategories& live, int category);

// One page of the sheaf board. The first index is clamped into the list and
// aligned to the page size, so that a shrunken list or a changed page size
// never shows a page past the last or between two.
struct BoardPage {
    int first = 0;
    int last = 0;  // one past the last sheaf shown
    int pageNumber = 1;
    int pageCount = 0;
    bool canGoBack = false;
    bool canGoForward = false;
    bool empty() const { return pageCount == 0; }
};
BoardPage boardPage(int first, int count, int perPage);
// The board's header: "Page 2 of 3", or the invitation of an empty list.
QString boardHeader(const BoardPage& page);

// The name of a copy ("forgery") of a map: the base of the name and the
// first free candidate, trying k = 2, 3, ... after the first. `taken` tells
// whether a map of that (shown) name exists.
struct ForgeryName {
    QString base;
    QString name;
};
ForgeryName forgeryName(const QString& name, const std::function<bool(const QString&)>& taken);

// The mail links of the export sub-page; every text put into them is
// percent-encoded, so that a name with "&", "?" or "#" stays in the body.
QString shareMailLink(const QString& mapName, const QString& code, const QString& downloadPage);
QString submitMailLink(const QString& submissionAddress, const QString& mapName, const QString& code,
                       const QString& userName);

// A share code is five characters of any kind; it goes out in capitals.
bool isImportCode(const QString& typed);

}  // namespace vellane::maps
