#pragma once

// The map room: the user's library of maps as sheaves on a paged board,
// filtered by category chips and sorted by age or name. From a sheaf a map
// is opened, its options or export shown, a game hosted on it, or it is
// deleted. The room also keeps the current map's fields that the options
// page edits, and owns the options page, the import page and the opening
// of a map.

#include "core/hooks/Signal.h"
#include "maps/room/MapLibraryRules.h"
#include "maps/room/MapOpening.h"
#include "maps/room/MapsTable.h"
#include "platform/stage/Clip.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vellane::net {
class RestClient;
}
namespace vellane::storage {
class Database;
}
namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::core {
struct PlayState;
}

namespace vellane::maps {

class MapOptionsPage;
class SharedMapImport;

struct MapRoomServices {
    storage::Database* db = nullptr;
    net::RestClient* rest = nullptr;
    std::function<std::int64_t()> currentUser;
    std::function<QString()> currentUserName;
    std::function<std::int64_t()> now;
    // The option "Start Zoomed In".
    std::function<bool()> mapZoomedInOn;
    // Opens a web address or a mail link in the system's programs.
    std::function<bool(const QString& link)> openLink;
    QString battleMapArchiveUrl;
    QString downloadPageUrl;
    QString submissionMail;
    // The first-visit tutorials; none in a run without them.
    shell::Tutorials* tutorials = nullptr;
    // The game pages: a new game on a map, or the room's notice of too many games.
    std::function<void(std::int64_t mapId)> hostGame;
    std::function<void()> tooManyGames;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "MapRoomServices", currentUser, currentUserName, now, mapZoomedInOn,
                           openLink, hostGame, tooManyGames);
    }
};

// The map made current for its options, as the options page edits it.
struct CurrentMap {
    QString category = QStringLiteral("generic");  // a word of mapCategories
    QString description;                           // shown form
    // The fields as they stood when the options page opened.
    QString unchangedName, unchangedCategory, unchangedDesc;
    std::int64_t unchangedId = 0;
    int unchangedBackground = 1;
};

// What the image export draws: no grid lines, or no parchment at all.
struct ExportFlags {
    bool dlMapNoGrid = false;
    bool dlMapTransparentBG = false;
};

class MapRoom {
public:
    MapRoom(shell::Shell& shell, core::PlayState& play, MapRoomServices services, MapOpeningServices opening);
    ~MapRoom();

    // The room is set up: no brush stays in hand, the tile list is back to its filters.
    core::Signal<> opened;
    // A map is chosen to open, not by a zoom step: no brush stays in hand.
    core::Signal<> mapChosen;
    // The sort chosen, for the signed-in state that the next sign-in's sync stores.
    core::Signal<QString> sortChosen;

    // The page table's set-ups.
    void setUpMapRoom();
    void setUpMapRoom2();
    void setUpGetSharedMap();

    // The current map's background (`mapBGColor`), which the options page
    // and the export show; setting it, from its stored number, sets the
    // page background of both map pages.
    int background() const { return mapBGColor_; }
    void setBackground(std::int64_t stored);
    // Makes a holder's map current and opens its options.
    struct Holder {
        QString name;  // shown form
        QString category = QStringLiteral("generic");
        std::int64_t id = 0;
        int background = 1;
    };
    void loadMap(const Holder& holder);
    // Opens a sheaf's map on the map page.
    void loadMapActual(const Holder& holder);
    // Deletes the current map at the service, then here.
    void deleteTheMap();
    // Chip selection: all, only one, or one toggled; rebuilds unless this is the first visit.
    void populateLiveMapCategories(ChipPush push);

    // A request was given up without an answer (see SharedMapImport).
    void requestGivenUp();
    // The code typed on the import page, in capitals.
    const QString& importCode() const;
    // Sign-out: the board's first page again.
    void signOut();

    MapOpening& opening() { return opening_; }
    void listUnset(core::UnsetHooks& unset) const {
        services_.listUnset(unset);
        opening_.services().listUnset(unset);
    }
    MapsTable& table() { return table_; }
    MapRoomServices& services() { return services_; }
    MapOptionsPage& optionsPage() { return *options_; }
    // A page's first-visit tutorial ("map room", "map options") unless the account has seen it.
    void firstVisitTutorial(const QString& page);
    shell::Shell& shell() { return shell_; }
    core::PlayState& play() { return play_; }

    // --- state kept over the run ----------------------------------------
    LiveCategories liveMapCategories;
    std::vector<int> mapC;
    bool mapRoomFirstTime = true;
    MapSort mapSort = MapSort::Chrono;
    int baseMSF = 0;
    int mfpp = 6;
    QStringList mapList;
    bool exportFirst = false;
    CurrentMap current;
    ExportFlags exportFlags;

private:
    stage::ClipPtr content() const;
    void wire(const stage::ClipPtr& target, std::function<void()> action, const char* name);
    void showSortButtons(const stage::ClipPtr& page);
    void showChips(const stage::ClipPtr& page);
    void clickSort(MapSort sort);
    void buildMapSaveFiles(int first);
    void fillSheaf(const stage::ClipPtr& holderClip, const Holder& holder);
    void deleteMSF(const Holder& holder);
    void hostGameOn(const Holder& holder);
    Holder blankHolder();
    void setMapBG();

    shell::Shell& shell_;
    core::PlayState& play_;
    MapRoomServices services_;
    MapsTable table_;
    MapOpening opening_;
    std::unique_ptr<MapOptionsPage> options_;
    std::unique_ptr<SharedMapImport> import_;
    std::weak_ptr<stage::Clip> wiredRoom_;
    int mapBGColor_ = 1;
    // The signed-in account's sort is read from the user table at the first
    // visit after a sign-in; the chip choice lasts for the whole run.
    bool sortRead_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
