// The whole map as a picture: which rows it draws in what order, where its
// edges lie, the file it proposes; and a run on a real database that writes
// the picture whole, or nothing with the message that says why.

#include "MapPageFixture.h"

#include "maps/export/MapExport.h"

#include <QFile>
#include <QImageReader>

using namespace mappagetest;
using maps::ExportRow;
using maps::MapExtent;

namespace {

ExportRow tile(qint64 id, int x, int y, const char* name, qint64 z, int blob, const char* code = "x",
               const char* type = "tile") {
    return {.id = id,
            .x = x,
            .y = y,
            .tileName = name,
            .zOrder = z,
            .blob = blob,
            .tType = code,
            .mapObjectType = type};
}

std::vector<QString> names(const std::vector<maps::ExportEntry>& list) {
    std::vector<QString> out;
    for (const auto& e : list) out.push_back(QString("%1@%2").arg(e.tileName).arg(e.key()));
    return out;
}

}  // namespace

TEST(ExportPlan, AMapOfTokensOnlyOrNoRowsIsBlank) {
    EXPECT_FALSE(maps::drawingEntries({}));
    EXPECT_FALSE(maps::drawingEntries({tile(1, 0, 0, "token", 4, 999, "x", "pc")}));
}

TEST(ExportPlan, DoubledTilesDrawOnceEdgesEveryTimeInKeyOrder) {
    // Read in descending zOrder, as the export reads them.
    const auto layers =
        maps::drawingEntries({tile(17, 0, 0, "barrel", 3, 0), tile(2, 0, 0, "barrel", 3, 0),
                              tile(5, 0, 50, "wall", 2, 2), tile(6, 0, 50, "wall", 2, 2),
                              tile(9, 0, 0, "token", 1, 999, "x", "pc"), tile(3, 100, 0, "barrel", 3, 0)});
    ASSERT_TRUE(layers);
    // The first taken of a doubled object stays; 3.17 sorts before 3.3.
    EXPECT_EQ(names(layers->object), (std::vector<QString>{"barrel@3.17", "barrel@3.3"}));
    EXPECT_EQ(layers->edge.size(), 2u);
    EXPECT_TRUE(layers->area.empty());
}

TEST(ExportPlan, StoredCodesGiveTheArtDrawn) {
    for (auto [stored, art] : {std::pair{"0110D", "0011D"},
                               {"1110door", "0111door"},
                               {"0110", "0011"},
                               {"x", "x"},
                               {"1111window", "1111window"}})
        EXPECT_EQ(maps::exportArtCode(stored), art) << stored;
}

TEST(ExportPlan, BoundsTakeMarginsSnapAndWidenToSevenColumns) {
    struct Case {
        MapExtent extent;
        maps::PictureBounds bounds;
    };
    for (const auto& c : std::vector<Case>{
             // One square: a margin all round, then seven columns of six rows.
             {{.minX = 0, .maxX = 0, .minY = 0, .maxY = 0}, {-300, -200, 300, 300}},
             // Large, with walls at the top and left only: the terrain sides lose a square.
             {{.minX = 0, .maxX = 1000, .minY = 0, .maxY = 900, .onMinX = true, .onMinY = true},
              {-200, -200, 900, 800}},
             // Half-grid extremes snap inwards to square centres.
             {{.minX = 50, .maxX = 350, .minY = -50, .maxY = 250}, {-100, -200, 500, 500}},
         }) {
        const auto b = maps::pictureBounds(c.extent);
        EXPECT_EQ(std::tie(b.left, b.top, b.right, b.bottom),
                  std::tie(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom));
    }
    EXPECT_EQ(maps::pictureBounds({}).columns() * maps::kSquarePixels, 490);
    EXPECT_EQ(maps::pictureBounds({}).rows() * maps::kSquarePixels, 420);
    EXPECT_TRUE(maps::fitsInOneImage({0, 0, 9900, 9900}));  // 100 x 100 squares
    EXPECT_FALSE(maps::fitsInOneImage({0, 0, 99900, 99900}));
}

TEST(ExportPlan, FileNamesArePlainAndNumberedWhileTaken) {
    QStringList taken{"/d/Keep.jpg", "/d/Keep (1).jpg"};
    auto exists = [&](const QString& p) { return taken.contains(p); };
    EXPECT_EQ(maps::proposedFile("/d", "Keep", ".jpg", exists), "/d/Keep (2).jpg");
    EXPECT_EQ(maps::proposedFile("/d", "Moat", ".jpg", exists), "/d/Moat.jpg");
    EXPECT_EQ(maps::plainFileName("../../etc/passwd"), "etc passwd");
    EXPECT_EQ(maps::withExtension("/d/chosen", ".png"), "/d/chosen.png");
    EXPECT_EQ(maps::withExtension("/d/chosen.png", ".png"), "/d/chosen.png");
    EXPECT_EQ(maps::makerLine(3, "Ada"), "by Ada");
    EXPECT_EQ(maps::makerLine(0, "Ada"), "");
    EXPECT_EQ(maps::makerLine(3, "Prebuilt Maps"), "");
    EXPECT_EQ(maps::makerLine(3, "GridFolioWeekly"), "");
}

class ExportRun : public MapPageFixture {
protected:
    maps::MapExport exporter{
        maps::MapExportContext{.db = db,
                               .shell = shell,
                               .art =
                                   [this](const QString& file, std::function<void(const QImage&)> place) {
                                       for (const auto& m : missing)
                                           if (file.contains(m)) return;
                                       QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
                                       img.fill(Qt::darkGreen);
                                       place(img);
                                   },
                               .progress = [this](double p) { progress.push_back(p); },
                               .saveDialog =
                                   [this](const QString& title, const QString& proposed) {
                                       dialogTitle = title;
                                       proposals << proposed;
                                       return cancel ? QString() : chosen.isEmpty() ? proposed : chosen;
                                   },
                               .documentsDir = dir.path()}};
    // Every end, with the message it showed.
    core::Connection endings = exporter.ended.connect([this](const QString& m) {
        if (!m.isEmpty()) messages << m;
        ++ended;
    });

    // As an opening hands the synced map on: the picture counts as being
    // saved from the sync to every end, whatever its outcome.
    void exportMap(maps::ExportOptions options = {}) {
        exporter.awaitRows();
        EXPECT_TRUE(exporter.savingPicture());
        const int endedBefore = ended;
        exporter.getDownloadableData(
            {.mapId = 7, .mapName = "Keep", .options = options, .currentUser = 42, .userName = "Ada"});
        // A map with nothing to draw ends at once; any other is still saving.
        EXPECT_EQ(exporter.savingPicture(), ended == endedBefore);
        ASSERT_TRUE(until([&] { return !exporter.running(); }, 20000));
        EXPECT_FALSE(exporter.savingPicture());
    }
    QString saved(const char* name) { return dir.filePath(QString("Vellane Maps/") + name); }

    QStringList messages, proposals, missing;
    std::vector<double> progress;
    QString dialogTitle, chosen;
    bool cancel = false;
    int ended = 0;
};

TEST_F(ExportRun, AOneSquareMapIsSavedAsAJpegOfSevenBySixSquares) {
    addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
    exportMap();
    EXPECT_EQ(messages, QStringList{"Keep has been downloaded successfully."});
    EXPECT_EQ(dialogTitle, "Save Your Map");
    QImageReader reader(saved("Keep.jpg"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(490, 420));
    EXPECT_EQ(ended, 1);
    // A second export proposes the next free name.
    exportMap();
    EXPECT_EQ(proposals.last(), saved("Keep (1).jpg"));
}

TEST_F(ExportRun, TheTitleBlockIsWrittenInTheFaceTheAccountReadsIn) {
    addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
    const auto titleBlock = [&] {
        exportMap();
        QImage image(saved("Keep.jpg"));
        QFile::remove(saved("Keep.jpg"));
        return image.copy(0, image.height() - 115, 240, 115);
    };
    const QImage plain = titleBlock();
    ASSERT_FALSE(plain.isNull());
    shell.context().readabilityMode = true;
    EXPECT_NE(titleBlock(), plain);
}

TEST_F(ExportRun, AnInvisibleBackgroundGivesAPngWhoseSquaresStillSetItsSize) {
    addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
    exportMap({.dlMapTransparentBG = true});
    QImage image(saved("Keep.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(490, 420));
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);     // no square drawn there
    EXPECT_GT(qAlpha(image.pixel(245, 36)), 0);  // the frame's top line
}

TEST_F(ExportRun, EveryEndClearsTheRunAndWritesWholeOrNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString message;
    };
    const QString failed = maps::failedDownloadMsg("Keep");
    for (const auto& c : std::vector<Case>{
             {"blank", [] {}, maps::kBlankMapMsg},
             {"tokens only",
              [this] {
                  db.insertDB(storage::Db::User, 1, "mapData",
                              {"id", "mapId", "XX", "YY", "tileName", "zOrder", "blob", "mapObjectType"},
                              {1, 7, 0, 0, "token", 1, 999, "pc"});
              },
              maps::kBlankMapMsg},
             {"too large",
              [this] {
                  addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
                  addRow(7, 2, 3'000'000, 0, "barrel", 2, TileKind::Object);
              },
              failed},
             {"art never comes",
              [this] {
                  addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
                  missing << "barrel";
                  exporter.maxIdlePolls = 20;
              },
              maps::kCompileFailedMsg},
             {"cancelled",
              [this] {
                  addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
                  cancel = true;
              },
              QString()},
             {"unwritable",
              [this] {
                  addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
                  chosen = "/proc/no/such/Keep.jpg";
              },
              failed},
         }) {
        SCOPED_TRACE(c.what);
        db.deleteFromDB(1, storage::Db::User, "mapData", {"WHERE mapId = ?", {7}});
        messages.clear();
        missing.clear();
        cancel = false;
        chosen.clear();
        ended = 0;
        c.arrange();
        exportMap();
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(QFile::exists(saved("Keep.jpg")));
    }
}

// Runs follow one another while the clock stands (here it moves only when
// the test moves it): the bar is shown anew, after a pause, only once a
// slice of time is spent, and not after every run.
TEST_F(ExportRun, RunsPauseOnlyOnceTheirSliceOfTimeIsSpent) {
    addRow(7, 1, 0, 0, "barrel", 1, TileKind::Object);
    addRow(7, 2, 3000, 3000, "barrel", 2, TileKind::Object);  // some 1,200 squares: a dozen runs
    exportMap();
    ASSERT_EQ(messages, QStringList{"Keep has been downloaded successfully."});
    EXPECT_FALSE(progress.empty());
    for (double p : progress) EXPECT_TRUE(p == 0 || p == 1) << p;  // no pause part of the way
}
