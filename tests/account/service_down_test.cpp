#include "account/AccountFixture.h"

namespace shelltest {
namespace {

class ServiceDown : public AccountFixture {};

// While the intro still covers the window, a request that cannot reach the
// service says so on the intro and goes out again by itself until it is answered.
TEST_F(ServiceDown, TheIntroSaysSoAndTheRequestGoesOutAgainUntilAnswered) {
    auto intro = world.layers.app->child("ourIntroduction");
    intro->setVisible(true);
    const QByteArray working = rest.apiBase();
    rest.setApiBase("http://127.0.0.1:1/api/");  // nothing listens there
    int answers = 0;
    rest.restAPI({.method = net::Post,
                  .page = "verCheck",
                  .success = [&](const net::RestReply&) { ++answers; },
                  .body = QJsonObject{{"versionNumber", "1.0"}, {"os", "Linux"}},
                  .loadingOverlay = false,
                  .tag = "verCheck"});
    auto panel = intro->child("logoAnim")->child("firstTimeMsg");
    ASSERT_TRUE(until([&] { return panel->visible(); }, 20000));
    EXPECT_TRUE(panel->field("txt")->text().startsWith("The Vellane cannot reach its service"));
    EXPECT_FALSE(panel->child("progressBack")->visible());
    rest.setApiBase(working);  // the service is back
    ASSERT_TRUE(until([&] { return answers == 1; }, 20000));
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(shell.blockers().depth(), 0);
}

}  // namespace
}  // namespace shelltest
