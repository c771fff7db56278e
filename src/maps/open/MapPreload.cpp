/*
 * Works out which pictures a set of map rows needs and has them loaded before the map is handed
 * over. preloadList reduces the rows to distinct entries, PreloadEntry::files spells out each
 * entry's file names, and MapPreload::run counts them all, then asks for them entry by entry on
 * the stage clock. The loader is held by reference throughout, so it must outlive the scheduled
 * steps.
 */
#include "maps/open/MapPreload.h"

#include "net/ImageLoader.h"
#include "platform/stage/Clock.h"
#include "storage/Database.h"

#include <cmath>
#include <set>

namespace vellane::maps {

using tiles::TileKind;

namespace {

constexpr double kEntryGapMs = 100;

// Cut corners are also known for these before the catalogue says so.
bool seededDiagonal(const QString& name) {
    return name == QLatin1String("cracked-square") || name == QLatin1String("stone-wall");
}

}  // namespace

// Half the area plus the buffer is rounded up before zoom multiplies it. Were kMapBuffer 100, a
// width of 1000 at zoom 2 and pan.x 300 would span -900 to 1500.
PreloadWindow preloadWindow(const AppArea& area, MapPoint pan, int zoom) {
    const int dx = static_cast<int>(std::ceil(area.width / 2 + kMapBuffer)) * zoom;
    const int dy = static_cast<int>(std::ceil(area.height / 2 + kMapBuffer)) * zoom;
    return {pan.x - dx, pan.x + dx, pan.y - dy, pan.y + dy};
}

// An area tile with 2 variants and cut corners gives 6 * 2 + 2 * 2 = 16 files; a door would add 4
// more.
QStringList PreloadEntry::files() const {
    QStringList out;
    auto variantsOf = [&](const QString& code) {
        for (int v = 1; v <= variants; ++v)
            out << QStringLiteral("tilesets/%1_%2_%3.png").arg(name, code).arg(v);
    };
    switch (kind) {
        case TileKind::Token:
            out << QStringLiteral("x1icons/%1.png").arg(name);
            break;
        case TileKind::Object:
            variantsOf(QStringLiteral("x"));
            break;
        case TileKind::Area:
            for (const char* code : {"0000", "0001", "0011", "0101", "0111", "1111"}) variantsOf(code);
            if (diagonal)
                for (const char* code : {"0001D", "0011D"}) variantsOf(code);
            if (door)
                for (const char* code : {"0111door", "0101door"}) variantsOf(code);
            if (window)
                for (const char* code : {"0111window", "0101window"}) variantsOf(code);
            break;
        case TileKind::Edge:
            variantsOf(QStringLiteral("0111"));
            if (door) variantsOf(QStringLiteral("0111door"));
            if (window) variantsOf(QStringLiteral("0111window"));
            break;
    }
    return out;
}

TokenIconOf storedTokenIcons(storage::Database& db) {
    return [&db](const TileRow& row) {
        const auto rows = db.callDB(
            storage::Db::User, "Tokens", "tIcon",
            {"WHERE id = ? AND typeId = ?", {static_cast<long long>(row.tokenId), row.mapObjectType}});
        return rows.empty() ? QString() : rows.front()["tIcon"].toText();
    };
}

std::vector<PreloadEntry> preloadList(const std::vector<TileRow>& rows, const tiles::TileCatalogue& catalogue,
                                      const TokenIconOf& tokenIcon) {
    std::vector<PreloadEntry> out;
    std::set<QString> seen;
    for (const TileRow& row : rows) {
        PreloadEntry e;
        if (row.tileName == QLatin1String("token")) {
            QString icon = tokenIcon ? tokenIcon(row) : QString();
            // files() appends ".png" itself, so a stored name that already has it must lose it
            // here. A token without an icon is skipped.
            if (icon.endsWith(QLatin1String(".png"))) icon.chop(4);
            if (icon.isEmpty()) continue;
            e = {.name = icon, .kind = TileKind::Token};
        } else {
            const auto* tile = catalogue.find(row.tileName);
            const auto kind = tiles::tileKindFromInt(row.blob);
            if (!tile || !kind || *kind == TileKind::Token) continue;
            e = {.name = row.tileName,
                 .kind = *kind,
                 .variants = tile->variants(),
                 .diagonal = tile->diagonal || seededDiagonal(row.tileName),
                 .door = tile->hasDoor,
                 .window = tile->hasWindow};
        }
        // The kind is part of the key because the same name needs other files as an area than as
        // an edge. The first row wins and the order of rows is kept.
        if (seen.insert(QString::number(static_cast<int>(e.kind)) + ':' + e.name).second) out.push_back(e);
    }
    return out;
}

void MapPreload::run(net::ImageLoader& loader, std::vector<PreloadEntry> entries,
                     std::function<void()> handOver) {
    loader.resetCount();
    // Every picture's callback shares this one done flag, so handOver runs at most once however
    // many of them report.
    auto once =
        std::make_shared<std::function<void()>>([handOver = std::move(handOver), done = false]() mutable {
            if (done) return;
            done = true;
            handOver();
        });
    // With nothing to load no callback would ever come, so the hand-over happens here, before run
    // returns.
    if (entries.empty()) return (*once)();
    // The total is complete before the first request goes out.
    for (const auto& e : entries) loader.imgsToPreLoad += static_cast<unsigned>(e.files().size());
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    // The step refers to itself only weakly, since a strong reference inside its own closure would
    // never be released.
    auto list = std::make_shared<std::vector<PreloadEntry>>(std::move(entries));
    *next = [&loader, list, once, weakNext = std::weak_ptr(next)](std::size_t i) {
        // The gap spares the file server: an entry whose pictures are all in
        // memory or on the device is followed by the next one at once.
        bool downloads = false;
        // The stop is tested between entries, so an entry's files are all requested together. If
        // entries 0 and 1 are at hand and 2 is not, the loop leaves with i at 3, where the next
        // step resumes.
        for (; i < list->size() && !downloads; ++i)
            for (const QString& file : (*list)[i].files()) {
                // Asked before loadImg, whose request could change the answer.
                downloads = downloads || !loader.atHand(file);
                loader.loadImg({.fileName = file, .preloadFunction = [once] { (*once)(); }});
            }
        if (i >= list->size()) return;
        stage::Clock::current().schedule(kEntryGapMs, [weakNext, i] {
            if (auto n = weakNext.lock()) (*n)(i);
        });
    };
    (*next)(0);
    // The chain keeps itself until its last entry has been asked for.
    stage::Clock::current().schedule(kEntryGapMs * static_cast<double>(list->size()), [next] {});
}

}  // namespace vellane::maps
