#pragma once

// What the tests of the whole application in use share: the real service
// with a recording relay in front of it, a storage folder, the application
// on it at the layout of the screen, and the steps and readings that every
// such test takes: the device's databases, the page's content, the bottom
// bar, the dialog.

#include "support/QtPrinting.h"
#include "support/RealService.h"
#include "support/RecordingRelay.h"
#include "support/WholeApp.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using vellane::core::PageKey;

namespace vellane::testing {

// A text as one line, its breaks as spaces.
inline QString oneLine(QString text) {
    return text.replace('\r', ' ').replace('\n', ' ').simplified();
}

// Each row that a query on a database file gives, read; whether the file opened.
inline bool eachRow(const QString& file, const QString& sql, const std::function<void(sqlite3_stmt*)>& read) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) read(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return true;
}
inline QString columnText(sqlite3_stmt* s, int c) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return text ? QString::fromUtf8(text) : QStringLiteral("NULL");
}

// The rows, each column by name, as text.
using Row = std::map<QString, QString>;
inline std::vector<Row> query(const QString& file, const QString& sql) {
    std::vector<Row> out;
    eachRow(file, sql, [&](sqlite3_stmt* s) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            row[QString::fromUtf8(sqlite3_column_name(s, c))] = columnText(s, c);
        out.push_back(row);
    });
    return out;
}
// The rows with their columns in order, joined by "|"; a file that cannot
// be opened gives the one row "(no database)", which no query would.
inline QStringList joinedRows(const QString& file, const QString& sql) {
    QStringList out;
    const bool opened = eachRow(file, sql, [&](sqlite3_stmt* s) {
        QStringList cols;
        for (int c = 0; c < sqlite3_column_count(s); ++c) cols << columnText(s, c);
        out << cols.join('|');
    });
    return opened ? out : QStringList{"(no database)"};
}
// The first column of each row, likewise.
inline QStringList column(const QString& file, const QString& sql) {
    QStringList out;
    const bool opened = eachRow(file, sql, [&](sqlite3_stmt* s) { out << columnText(s, 0); });
    return opened ? out : QStringList{"(no database)"};
}
// Rows written beside the running program, as another copy of it would leave them.
inline bool execute(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The first object of that name anywhere under `from`, nearer levels first.
inline stage::DisplayObjectPtr deep(const stage::ClipPtr& from, std::string_view name) {
    if (!from) return nullptr;
    if (auto here = from->find(name)) return here;
    for (const auto& child : from->children())
        if (auto clip = std::dynamic_pointer_cast<stage::Clip>(child))
            if (auto found = deep(clip, name)) return found;
    return nullptr;
}
inline stage::ClipPtr deepClip(const stage::ClipPtr& from, std::string_view name) {
    return std::dynamic_pointer_cast<stage::Clip>(deep(from, name));
}
// Every text field under `object` that shows, depth first, as it stands.
inline void shownTexts(const stage::DisplayObjectPtr& object, QStringList& out) {
    if (!object || !object->visible()) return;
    if (auto field = std::dynamic_pointer_cast<stage::TextField>(object)) out << field->text();
    if (auto clip = std::dynamic_pointer_cast<stage::Clip>(object))
        for (const auto& child : clip->children()) shownTexts(child, out);
}
// The first clip of that name below `clip`, depth first.
inline stage::ClipPtr below(const stage::ClipPtr& clip, std::string_view name) {
    if (!clip) return nullptr;
    for (const auto& child : clip->children()) {
        auto c = std::dynamic_pointer_cast<stage::Clip>(child);
        if (!c) continue;
        if (c->name() == name) return c;
        if (auto found = below(c, name)) return found;
    }
    return nullptr;
}

// A first visit's tutorial is tapped away as soon as it takes taps, for
// tests about the pages beneath whenever a tutorial comes; `also` runs at
// every step beside it.
inline void dismissTutorials(WholeApp& a, std::function<void()> also = {}) {
    a.eachStep = [&a, also, busy = std::make_shared<bool>(false)] {
        if (also) also();
        if (*busy) return;
        *busy = true;
        a.dismissTutor();
        *busy = false;
    };
}

class AppInUse : public ::testing::Test {
protected:
    // Whether a tutorial is tapped away whenever it comes, from the start.
    enum Tutorials { TutorialsStay, TutorialsAway };
    // The application on the storage folder, its settings sending every
    // request to `base` (the service's or the relay's) with `settings` added.
    void launchAt(const QByteArray& base, const QByteArray& settings = {},
                  Tutorials tutorials = TutorialsStay) {
        ASSERT_TRUE(service.ready()) << "vellane-service did not start";
        pointSettingsAt(home.path(), base, settings);
        app = std::make_unique<WholeApp>(home.path());
        if (tutorials == TutorialsAway) dismissTutorials(*app);
        ASSERT_TRUE(app->launch());
    }
    // A new account made on the title page, settled on the home page.
    void signUp(const QString& name, const QString& email, const QString& code, double settle) {
        ASSERT_TRUE(app->createAccount(name, email, code));
        app->run(settle);
        app->dismissTutor();
    }
    bool signOut() {
        return app->take("RB_config") &&
               app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }) && app->confirm() &&
               app->onPage(PageKey::titlePage);
    }

    QString storage() const { return home.path() + "/vellane"; }
    QString appDb() const { return storage() + "/cnfg/vlne.db"; }
    // The one account of a test has the one user database.
    QString userDb() const {
        const QDir dir(storage() + "/db");
        const QStringList files = dir.entryList({"*.db"}, QDir::Files);
        return files.size() == 1 ? dir.filePath(files.front()) : QString();
    }
    QString accountId() const { return QFileInfo(userDb()).completeBaseName(); }

    // The text that a clip shows, on one line.
    static QString textOf(const stage::ClipPtr& clip) {
        auto field = clip ? clip->field("txt") : nullptr;
        return field ? oneLine(field->text()) : QString("(no text)");
    }
    // The content of the page on top.
    stage::ClipPtr content() {
        auto pages = app->app().layers().pages;
        auto page = std::dynamic_pointer_cast<stage::Clip>(pages->childAt(pages->numChildren() - 1));
        return std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    }
    stage::ClipPtr bar() { return WholeApp::sub(app->app().layers().bottomBar, "bar"); }
    // The text of the newest in a holder of the bar, as it stands or on one line.
    QString barText(std::string_view holder, bool asOneLine = true) {
        auto strip = WholeApp::sub(bar(), holder);
        if (!strip || strip->numChildren() == 0) return {};
        auto last = std::dynamic_pointer_cast<stage::Clip>(strip->childAt(strip->numChildren() - 1));
        auto field = last ? std::dynamic_pointer_cast<stage::TextField>(last->find("txt")) : nullptr;
        if (!field) return {};
        return asOneLine ? oneLine(field->text()) : field->text();
    }
    QString barMessage() { return barText("parchment"); }
    QString barTitle() { return barText("bbTitle", false); }
    void tapBar() {
        app->driver().tap(WholeApp::sub(bar(), "parchment"));
        app->run(600);
    }
    stage::ClipPtr overlay() { return WholeApp::sub(app->app().layers().app, "cancelOverlay"); }
    bool overlayUp() { return WholeApp::present(overlay()); }
    // The dialog's message on one line, or nothing where no dialog shows.
    QString overlayMessage() {
        auto msg = WholeApp::sub(overlay(), "msg");
        auto field = WholeApp::present(msg) ? msg->field("txt") : nullptr;
        return field ? oneLine(field->text()) : QString();
    }

    // A press and a release a moment later at a point of the stage.
    void tapAt(QPointF at) {
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(60);
        app->stage().pointerUp(at);
        app->run(800);
    }
    // A press at `from`, moved to `to` in steps of 20 ms, held `restMs` there, lifted.
    void dragOnStage(QPointF from, QPointF to, int steps = 20, int restMs = 60) {
        app->stage().pointerMove(from);
        app->stage().pointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            app->run(20);
            app->stage().pointerMove(from + (to - from) * (double(i) / steps));
        }
        app->run(restMs);
        app->stage().pointerUp(to);
        app->run(1500);
    }
    // Drags the bar's strip, a little at a time, until `target` shows.
    void scrollBarTo(const std::function<stage::DisplayObjectPtr()>& target) {
        for (int drags = 0; drags < 24; ++drags) {
            app->until([&] { return app->settled(); }, 5000);
            app->run(300);
            auto t = target();
            if (!t || app->shows(t)) return;
            const double width = app->stage().size().width();
            const double towards = t->bounds(nullptr).center().x() > width / 2 ? -1 : 1;
            const QPointF from(width / 2, t->bounds(nullptr).center().y());
            app->stage().pointerMove(from);
            app->stage().pointerDown(from);
            for (int i = 1; i <= 10; ++i) {
                app->stage().pointerMove(from + QPointF(towards * 15 * i, 0));
                app->run(30);
            }
            app->run(200);
            app->stage().pointerUp(from + QPointF(towards * 150, 0));
            app->run(1500);
        }
    }

    RealService service;
    RecordingRelay relay{service};
    QTemporaryDir home;
    std::unique_ptr<WholeApp> app;
};

}  // namespace vellane::testing
