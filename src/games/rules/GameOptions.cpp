/*
 * Supplies the texts and small calculations behind the game options: page titles and order,
 * default names and descriptions, the title page's opening letter, and the sorting and paging of
 * maps. The functions keep no state between calls apart from fixed text lists built on first use.
 * For the map list, sortedMaps settles the order and mapPage gives the range of positions to show
 * from it.
 */
#include "games/rules/GameOptions.h"

#include <algorithm>

namespace vellane::games {

QString subPageTitle(SubPage page) {
    switch (page) {
        case SubPage::ChooseMap:
            return QStringLiteral("Choose A Map");
        case SubPage::FogOfWar:
            return QStringLiteral("Fog of War");
        case SubPage::InvitePlayers:
            return QStringLiteral("Invite Players");
        case SubPage::Description:
            return QStringLiteral("Game Description");
    }
    return {};
}

// Without map selection the round starts at 2 instead of 1. Stepping forward from 4 then gives 2,
// and stepping back from 2 gives 4. The cast relies on the sub-pages being numbered up to 4.
SubPage stepCarousel(SubPage shown, int step, bool showMapSelect) {
    const int first = showMapSelect ? 1 : 2;
    int next = static_cast<int>(shown) + step;
    if (next < first) next = 4;
    if (next > 4) next = first;
    return static_cast<SubPage>(next);
}

// isDefaultGameName compares against these exact strings, so rewording one means that a game saved
// under the old wording no longer counts as having a default name.
const QStringList& defaultGameNames() {
    static const QStringList names{"A Marvelous Adventure",   "The Game to End All Others",
                                   "Insert Poetic Name Here", "Name Yer Game",
                                   "Enter Epic Game Name",    "Game_01"};
    return names;
}

const QStringList& defaultGameDescriptions() {
    static const QStringList texts{
        QStringLiteral(
            "You stand at the mouth of a tunnel that breathes cold air into your face. Somewhere below, "
            "water drips on stone and something larger shifts its weight. Check your straps, count your "
            "torches and trust the friend beside you."),
        QStringLiteral(
            "The tavern has gone quiet. Every eye in the room has turned toward the door, where rain "
            "runs from the cloak of a stranger who carries a sealed letter bearing your name.\r\rWhatever "
            "it asks of you, the night is young and your blades are sharp."),
        QStringLiteral(
            "Smoke rises over the ridge where the village should be. You crest the hill at a run, and "
            "the banners of the raiders snap in the wind below. There is no time for a plan; there is "
            "only the charge, and whoever is brave enough to lead it."),
        QStringLiteral(
            "The map was drawn by a dying hand, and half of it is guesswork. The other half promises "
            "gold beyond counting in a vault that no one living has seen.\r\rYou have provisions for a "
            "week, a rope of questionable length and the best company a fool could ask for."),
        QStringLiteral(
            "Torchlight flickers across carvings older than any kingdom you know. The door ahead has "
            "no handle, only a hollow the size of a hand, and the dust at its threshold holds footprints "
            "that lead in and never come out."),
        QStringLiteral(
            "The ship groans as the storm takes her. Lightning shows you the shape of a coast that is "
            "on no chart, and of the pale figures waiting on its shore.\r\rHold fast to the rail, roll "
            "your dice and hope the sea is kinder than what lives beside it."),
    };
    return texts;
}

const QStringList& gameTitleQuotes() {
    static const QStringList quotes{
        QStringLiteral(
            "And then it was that the enemies all produced dice\rto see who would attack you first..."),
        QStringLiteral("The ring of steel is the pitch\rat which battle is fought."),
        QStringLiteral("Where there is no peril in the fight,\rthere is no glory in the triumph."),
        QStringLiteral("Nothing save a battle lost can be\rhalf so melancholy as a battle won."),
    };
    return quotes;
}

bool isDefaultGameName(const QString& name) {
    return defaultGameNames().contains(name);
}

bool isDefaultGameDescription(const QString& text) {
    return defaultGameDescriptions().contains(text);
}

// Splits off the first letter so it can be shown as a clip: "smoke rises" gives "Letter_S" and
// "moke rises". An empty description gives an empty result.
TitleText titlePageText(const QString& description) {
    if (description.isEmpty()) return {};
    const QChar first = description.front();
    // Only letters have a capital; a text that begins otherwise shows whole.
    if (!first.isLetter()) return {QString(), description};
    return {QStringLiteral("Letter_") + first.toUpper(), description.mid(1)};
}

// Anything other than the exact word "alpha", an empty setting included, means Chrono. mapSortName
// writes the words that this reads back.
MapSort mapSortFrom(const QString& stored) {
    return stored == QLatin1String("alpha") ? MapSort::Alpha : MapSort::Chrono;
}

QString mapSortName(MapSort sort) {
    return sort == MapSort::Alpha ? QStringLiteral("alpha") : QStringLiteral("chrono");
}

// Sorts its own copy, so the caller's list keeps its order. Chrono puts the highest id first.
// Names are compared without regard to case, and the stable sort leaves "Cave" and "cave" in the
// order they came.
std::vector<MapCard> sortedMaps(std::vector<MapCard> maps, MapSort sort) {
    if (sort == MapSort::Chrono)
        std::stable_sort(maps.begin(), maps.end(),
                         [](const MapCard& a, const MapCard& b) { return a.id > b.id; });
    else
        std::stable_sort(maps.begin(), maps.end(), [](const MapCard& a, const MapCard& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    return maps;
}

// Pages are counted from 1 and the division rounds up. If a page held 6 maps, 13 maps would make
// (13 + 5) / 6 = 3 pages, and page 3 would start at position 12 with 1 map.
MapPage mapPage(int mapCount, int index) {
    MapPage p;
    p.pages = (mapCount + kMapsPerPage - 1) / kMapsPerPage;
    p.first = (index - 1) * kMapsPerPage;
    // For a page beyond the last the difference is negative, and the clamp turns it into a count
    // of 0.
    p.count = std::clamp(mapCount - p.first, 0, kMapsPerPage);
    p.backActive = index > 1;
    p.forwardActive = index < p.pages;
    p.header = QStringLiteral("Page %1 of %2").arg(index).arg(p.pages);
    return p;
}

}  // namespace vellane::games
