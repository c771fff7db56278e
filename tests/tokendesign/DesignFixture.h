/*
 * Signs up an account with a running service, builds the token pages over two databases in a
 * temporary folder, and gives tests short ways to work the designer and read it back. The
 * databases are opened in the constructor; SetUp then needs the service ready and an account
 * signed in before it builds the pages. A test calls open() first, since the page helpers look for
 * children of the page now shown. A design can be read in three places: on the designer's token,
 * in the local rows and in the service's answer. Callbacks that the pages would use to reach the
 * rest of the program end in counters and lists here.
 */
#pragma once

// The shell with the token pages on it, against the real service and real
// databases, driven through the stage on a virtual clock.

#include "shell/ShellFixture.h"

#include "core/play/PlayState.h"
#include "net/RestClient.h"
#include "net/rest_support.h"
#include "storage/Schema.h"
#include "storage/Text.h"
#include "storage/records/TokenRecord.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"
#include "tokens/designer/TokenDesigner.h"
#include "tokens/designer/TokenPages.h"
#include "tokens/list/TokenList.h"

#include <QJsonArray>
#include <QTemporaryDir>

namespace tokendesigntest {

using namespace vellane;
using core::PageKey;
using storage::Db;
using storage::TokenRecord;
using tokens::TokenInfo;
using tokens::tokenInfo;

class DesignFixture : public shelltest::ShellFixture {
protected:
    DesignFixture() {
        db.openApp(dir.path() + "/app.db");
        db.createTableDB(Db::App, storage::schema::tokenIconListTable());
        db.openUser(dir.path() + "/user.db");
        // The names must be known to the schema, as the table found is dereferenced at once.
        for (const char* table : {"Tokens", "lastModifieds", "mapData"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(table));
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so a missing service is
        // told by this message and not by a later failure.
        ASSERT_TRUE(vellane::testing::RealService::program())
            << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready());
        account = signUp("designer");
        // An ID missing from the answer reads as 0, which is caught here.
        ASSERT_GT(account, 0);
        pages = std::make_unique<tokens::TokenPages>(tokens::TokenServices{
            .shell = shell,
            .db = db,
            .rest = rest,
            .library = stage::ClipLibrary::shared(),
            .play = play,
            .currentUser = [this] { return account; },
            .now = [this] { return ++clock; },
            .syncServer =
                [this](std::function<void()> done) {
                    // Counts the request and reports it done at once, so work that waits for a
                    // sync goes on without one.
                    ++syncs;
                    done();
                },
            .generatedName = [this] { return generatedName; },
            .makeAreYouSure = [this] { ++guardsRaised; },
            .removeAreYouSure = [this] { ++guardsLowered; },
        });
        pages->list().designDeleted.connect([this](std::int64_t id) { removedFromMap.push_back(id); });
    }

    // Creates and signs in an account; gives its id.
    std::int64_t signUp(const QString& name) {
        // Creating the account gives its id; a second call signs in and gives the token. That
        // token is then set on the one client, so later calls go out as the account signed up
        // last.
        const auto created =
            call({.method = net::Post,
                  .page = net::RestPath("accounts") / name / "create",
                  .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}},
                  .withResponse = true});
        const auto id = net::parseJSON(created).front().toObject().value("ID").toInteger();
        const auto signedIn = call({.method = net::Post,
                                    .page = net::RestPath("accounts") / name,
                                    .body = QJsonObject{{"password", "1234"}},
                                    .withResponse = true});
        rest.setAuthToken(net::parseJSON(signedIn).front().toObject().value("auth_token").toString());
        return id;
    }

    net::RestReply call(net::RestCall request) {
        // The wait is lent this fixture's until(), so a service call is waited for in the same way
        // as other conditions in these tests.
        return vellane::testing::waitedCall(rest, std::move(request),
                                            [this](const std::function<bool()>& c) { return until(c); });
    }

    // The kind's designs as the service keeps them: id to place.
    std::map<std::int64_t, std::int64_t> keptOrder(const QString& kind) {
        // A time of 0 asks for whatever has changed since the beginning, not just recent changes.
        const auto answer = net::parseJSON(call({.page = "accounts/" + QString::number(account) + "/Tokens",
                                                 .conditional = {{"If-Modified-Since", std::int64_t{0}}}}));
        std::map<std::int64_t, std::int64_t> out;
        // Must come before front(), which an empty array does not have.
        if (answer.empty()) return out;
        for (const auto& v : answer.front().toObject().value("results").toArray()) {
            const TokenRecord r = TokenRecord::fromJson(v.toObject());
            // The answer is not limited to one kind, and it can hold designs marked as deleted, so
            // both are sifted out here.
            if (r.typeId == kind && !r.deleted) out[r.id] = r.displayOrder;
        }
        return out;
    }
    // Gives the local rows by their place in the list, so front() is the first design. Unlike
    // keptOrder(), it does not look at the deleted mark.
    std::vector<TokenRecord> rows(const QString& kind) {
        std::vector<TokenRecord> out;
        for (const auto& row :
             db.callDB(Db::User, "Tokens", "*", {"WHERE typeId = ? ORDER BY displayOrder", {kind}}))
            out.push_back(TokenRecord::fromRow(row));
        return out;
    }
    // Has the same shape as keptOrder(), so that the local and the kept order can be compared
    // directly.
    std::map<std::int64_t, std::int64_t> localOrder(const QString& kind) {
        std::map<std::int64_t, std::int64_t> out;
        for (const TokenRecord& r : rows(kind)) out[r.id] = r.displayOrder;
        return out;
    }

    void open(PageKey key) {
        shell.setUpPage(key);
        settle();
    }
    stage::ClipPtr page() { return shell.pages().getTheContent(); }
    stage::ClipPtr designerToken() { return pages->builder().buildingToken(); }
    // Refers into the token now being built. Choosing another size or style replaces that token,
    // so call this again after such a step instead of keeping the reference.
    TokenInfo& designed() { return tokenInfo(*designerToken()); }
    QString nameShown() { return page()->child("tokenName")->field("txt")->text(); }
    double doneAlpha() { return page()->child("done_btn")->alpha(); }
    QString titleShown() { return page()->child("pgID")->child("idLine")->field("txt")->text(); }
    stage::ClipPtr subPage() {
        auto holder = page()->child("subPage");
        // While one sub-page fades into the next the holder has both, and the new one is last. The
        // holder must have at least one child.
        return std::static_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    }
    // The tokens of the bottom-bar list, in the order they stand.
    std::vector<stage::ClipPtr> listTokens() {
        std::vector<stage::ClipPtr> out;
        // With no list built the result is simply empty.
        if (auto items = pages->list().items())
            for (const auto& child : items->children())
                out.push_back(std::static_pointer_cast<stage::Clip>(child));
        return out;
    }
    void tapAndSettle(const stage::DisplayObjectPtr& object, double ms = 600) {
        world.driver.tap(object);
        settle(ms);
    }
    void nameIt(const QString& name) {
        world.driver.type(page()->child("tokenName")->field("txt")->path(), name);
        // Dropping the focus ends the typing, as a user does by pressing elsewhere.
        world.stage.setFocus(nullptr);
        settle(100);
    }
    // Types a name, saves it and waits for its copy in the list.
    std::int64_t saveNamed(const QString& name) {
        // The wait below ends when the number of rows grows, so this serves new designs only;
        // saving an edited one leaves the number as it was.
        const std::size_t before = rows(kindText()).size();
        nameIt(name);
        tapAndSettle(page()->child("done_btn"));
        EXPECT_TRUE(until([&] { return rows(kindText()).size() > before && shell.blockers().depth() == 0; }));
        settle();
        // Stored names have some characters replaced by markers, so they are turned back before
        // comparing. If none matches, the result is 0.
        for (const auto& r : rows(kindText()))
            if (storage::unDBizeText(r.tokenName) == name) return r.id;
        return 0;
    }
    // Follows the token page last opened, so saveNamed() looks among the rows of that kind.
    QString kindText() { return tokens::kindText(pages->whichTokenPage()); }

    // Declared before the databases and so destroyed after them: the folder is removed once they
    // are gone.
    QTemporaryDir dir;
    vellane::testing::RealService service;
    io::HttpClient http;
    net::testing::Ui ui;
    // Built from the service's address, the HTTP client and the hooks, so it must be declared
    // after all three.
    net::RestClient rest{{.apiBase = service.base() + "api/", .http = &http, .hooks = ui.hooks()}};
    storage::Database db;
    core::PlayState play;
    // The clock goes up by one at each asking, starting with 1001, so no two times given to the
    // pages are equal.
    std::int64_t account = 0, clock = 1000;
    int syncs = 0, guardsRaised = 0, guardsLowered = 0;
    // Left empty, the designer opens with an unnamed design; a test that wants a name sets it
    // before open().
    std::optional<QString> generatedName;
    std::vector<std::int64_t> removedFromMap;
    // Declared last and so destroyed first, while the services it was given and the members its
    // callbacks use still exist.
    std::unique_ptr<tokens::TokenPages> pages;
};

}  // namespace tokendesigntest
