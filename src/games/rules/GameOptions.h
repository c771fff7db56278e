#pragma once

// The rules of the game options page: its carousel of sub-pages, the gating
// of Enter, the default names and descriptions, the title page's capital,
// and the paging and order of the map choice.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vellane::games {

enum class SubPage { ChooseMap = 1, FogOfWar = 2, InvitePlayers = 3, Description = 4 };

QString subPageTitle(SubPage page);

// One carousel step. Without the map choice (a game being updated) the
// carousel runs over the other three only.
SubPage stepCarousel(SubPage shown, int step, bool showMapSelect);

// Enter works once a map is chosen.
inline bool enterEnabled(const std::optional<std::int64_t>& chosenMap) {
    return chosenMap.has_value();
}

// `defaultGameName`, `defaultGameDesc`, `gameTitleBB`.
const QStringList& defaultGameNames();
const QStringList& defaultGameDescriptions();
const QStringList& gameTitleQuotes();
bool isDefaultGameName(const QString& name);
bool isDefaultGameDescription(const QString& text);

// The title page begins the description with an illuminated capital: the
// capital's clip class and the text after it. An empty description takes
// the default drawn.
struct TitleText {
    QString letterClass;  // "Letter_" + the first letter in upper case; none for a non-letter
    QString rest;
};
TitleText titlePageText(const QString& description);

// The map choice.
inline constexpr int kMapsPerPage = 6;
enum class MapSort { Chrono, Alpha };
MapSort mapSortFrom(const QString& stored);  // anything but "alpha" reads as chrono
QString mapSortName(MapSort sort);

struct MapCard {
    std::int64_t id = 0;
    QString name;
};
// Newest first, or by name ignoring case.
std::vector<MapCard> sortedMaps(std::vector<MapCard> maps, MapSort sort);

struct MapPage {
    int first = 0;  // index of the first card shown
    int count = 0;  // cards on the page
    int pages = 0;
    bool backActive = false;
    bool forwardActive = false;
    QString header;
};
MapPage mapPage(int mapCount, int index);
// The page that holds a map at `position` of the order.
inline int pageOfMap(int position) {
    return position / kMapsPerPage + 1;
}

}  // namespace vellane::games
