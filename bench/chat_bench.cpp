// Opens a chat room of 5,000 records in a 1920 × 1080 window and scrolls
// back through it by the wheel, painting every frame in software as the
// window would: the processor time of the opening (reading the answer,
// choosing the room, building the bubbles in view) and the time of a frame
// while scrolling.

#include "Bench.h"
#include "FWS/Random.h"
#include "chat/pages/BubbleList.h"
#include "chat/pages/ChatPages.h"
#include "chat/pages/ChatRoom.h"
#include "core/Layers.h"
#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "net/RestClient.h"
#include "platform/io/Http.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/Application.h"
#include "platform/stage/testing/StageDriver.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <algorithm>
#include <ctime>

using namespace vellane;

namespace {

using bench::percentile;

// Records are numbered from 1 to this count, and the same figure is reported as "records".
constexpr int kRecords = 5000;
constexpr int kFrames = 300;
constexpr std::int64_t kRoom = 7;
constexpr std::int64_t kViewer = 2;

// Processor time of the whole process, all threads together, in milliseconds. Time spent waiting
// doesn't count, and a single reading means little: take the difference of two.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The service's answer for one room: a talk between three, some secret, some rolls.
QByteArray chatAnswer() {
    QJsonArray records;
    const char* names[] = {"hostess", "mira", "odo"};
    for (int i = 1; i <= kRecords; ++i) {
        // The two cycles are independent, so record 63 is both a roll and secret; its verb is then
        // "rolled", since the roll is tested first. Sender id and name both follow i % 3 and so
        // stay paired: record 1 gives id 2 and "mira", the viewer. Multiples of 9 are multiples of
        // 3 too, so every roll comes from "hostess".
        const bool roll = i % 9 == 0;
        const bool secret = i % 7 == 0;
        records.append(QJsonObject{
            {"id", i},
            {"gameId", static_cast<qint64>(kRoom)},
            {"fromId", 1 + i % 3},
            {"fromTokenName", names[i % 3]},
            {"toAccount", secret ? "mira" : ""},
            {"toAll", !secret},
            {"private", secret},
            {"verb", roll    ? "rolled"
                     : i % 2 ? "says to"
                             : "whispers to"},
            {"text", roll
                         ? QString("%1 with 2d6+1. (4, %2)").arg(5 + i % 7).arg(i % 6 + 1)
                         : QString("Message %1 of the evening, with a few words more so that it wraps onto a "
                                   "second line now and then.")
                               .arg(i)},
            {"timestamp", 1'000'000 + i},
            {"addedToDB", 2'000'000 + i}});
    }
    // The records hang under the room's number written as a string, here "7", which must be the
    // same room that run() selects and stores in "games".
    return QJsonDocument(QJsonObject{{QString::number(kRoom), records}}).toJson(QJsonDocument::Compact);
}

int run(const bench::Report& report) {
    stage::testing::ensureApplication();
    const QSize window(1920, 1080);
    stage::Stage stage(window);
    stage::testing::StageDriver driver(stage);
    auto app = stage::ClipLibrary::make("AppStage");
    app->setName("Startup");
    app->child("ourIntroduction")->setVisible(false);
    stage.root()->addChild(app);
    core::Layers layers = core::Layers::from(app);
    core::ListenerRegistry registry;
    core::Layout layout;
    // A fixed seed, so that repeated runs draw the same random sequence.
    fws::SeededRandom random(5);
    shell::Shell sh(shell::ShellContext{.stage = stage,
                                        .layers = layers,
                                        .registry = registry,
                                        .layout = layout,
                                        .random = random,
                                        .isDesktop = [] { return true; }});
    sh.build();

    // Declared before the database, so it is destroyed after it and the folder outlasts the open
    // file.
    QTemporaryDir dir;
    storage::Database db;
    db.openUser(dir.filePath("user.db"));
    for (const char* table : {"games", "Tokens", "lastModifieds"})
        db.createTableDB(storage::Db::User, *storage::schema::findUserTable(table));
    // The room's own row: its id is kRoom, and owner 1 is "hostess", the same pairing that
    // chatAnswer() gives the sender.
    db.insertDB(storage::Db::User, 1, "games", {"id", "gameName", "ownerId", "ownerName"},
                {sqlite::Value(static_cast<long long>(kRoom)), "The Long Night", 1LL, "hostess"});
    io::HttpClient http;
    net::RestClient rest({.apiBase = "http://127.0.0.1:9/api/", .http = &http});
    core::PlayState play;
    // The room is selected before the pages are built and before the answer is loaded, so the
    // records arrive for the current game.
    play.open.selectGame(kRoom);
    chat::ChatPages chat(sh,
                         {.rest = &rest,
                          .db = &db,
                          .play = &play,
                          .currentUser = [] { return kViewer; },
                          .currentUserName = [] { return QStringLiteral("mira"); }},
                         random);
    // Built before the clock is read, so that writing the JSON stays out of the opening's figure.
    const QByteArray body = chatAnswer();

    // The timed span covers parsing, the first load into the store and addHeldChat(); an answer
    // that can't be read ends the run with 1.
    const double start = cpuMs();
    const auto answer = chat::readChatAnswer(body);
    if (!answer) return 1;
    chat.store().rooms().firstLoad(*answer);
    chat.addHeldChat();
    const double opened = cpuMs() - start;
    report.put("records", kRecords);
    report.put("open_work_ms", opened);

    // This stage time passes after the opening was measured and before the first timed frame, so
    // the fades burden neither figure.
    driver.advance(2000);  // the fades
    auto* list = chat.room() ? chat.room()->list() : nullptr;
    if (!list) return 1;
    report.put("bubbles_built",
               static_cast<double>(list->scrollChats()->numChildren() + list->baseChats()->numChildren()));
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < kFrames; ++i) {
        QElapsedTimer t;
        t.start();
        // Frames 0 to 199 turn the wheel by 3 and frames 200 to 299 by -3, so twice as many steps
        // go back as return.
        list->wheel(i < kFrames * 2 / 3 ? 3 : -3);  // back through the evening, then down again
        driver.advance(16);
        QPainter painter(&frame);
        stage.paint(painter);
        // Painting must be finished before the timer is read. Unlike the opening, a frame is
        // measured in elapsed time, and it includes the wheel step and the 16 ms advance of the
        // stage's clock.
        painter.end();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    report.put("frame_p50_ms", percentile(times, 0.5));
    report.put("frame_p95_ms", percentile(times, 0.95));
    report.put("frame_max_ms", *std::max_element(times.begin(), times.end()));
    return 0;
}

const bench::Register reg("chat", "a room of 5,000 records opened and scrolled in a 1920 x 1080 window", run);

}  // namespace
