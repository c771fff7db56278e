// A held token follows the pointer: the designed token about its page, and
// its drop at a bar or ruler.

#include "PlacingFixture.h"

namespace vellane::tokens::testing {
namespace {

class Follow : public Placing {
protected:
    // Stands at (300, 300), so a test can work out the grab offset from where it puts the pointer.
    stage::ClipPtr designed() {
        auto t = builder->makeToken({.tokenName = "Wren", .status = TokenStatus::Designing, .dest = layer});
        t->setPosition(300, 300);
        return t;
    }
    // Goes straight to the following, past the placing's own rules about squares and rows.
    TokenFollow& follow() { return placing->follow(); }
};

TEST_F(Follow, TheDesignedTokenKeepsItsGrabAndRestsAtItsBaseSize) {
    auto t = designed();
    TokenInfo& info = tokenInfo(*t);
    // The sizes are set by hand so that the growth, 200 to 210 and back, does not depend on the
    // clip's own measurements.
    info.baseSize = 200;
    info.pressSize = 210;
    setTokenWidth(*t, 200);
    // The token stands at (300, 300), so the grab is off by (20, -10). With the pointer at (420,
    // 390) below, the token has to be at (400, 400).
    stage.pointerMove({320, 290});
    follow().moveTokenOn(t);
    EXPECT_NEAR(tokenWidth(*t), 210, 0.01) << "it grows under the finger";
    EXPECT_EQ(t->rotation(), 0) << "no wobble while the option is off";
    stage.pointerMove({420, 390});
    driver.advance(20);
    EXPECT_EQ(t->x(), 400) << "the grab offset is kept";
    EXPECT_EQ(t->y(), 400);
    stage.pointerUp({420, 390});
    EXPECT_FALSE(follow().following());
    EXPECT_NEAR(tokenWidth(*t), 200, 0.01);
    EXPECT_LE(std::abs(t->x() - 400), 4) << "a jitter of at most 4";
    EXPECT_LE(std::abs(t->y() - 400), 4);
    EXPECT_EQ(t->rotation(), 0);
}

TEST_F(Follow, ABorderDropsTheDesignedTokenBeforeTheRelease) {
    auto t = designed();
    stage.pointerMove({300, 300});
    follow().moveTokenOn(t);
    stage.pointerMove({300, kBarY - 50});  // within the bar's height above its y
    driver.advance(20);
    // The follow has to end by itself here, with no release sent yet; the moves that come after
    // must find nothing to carry.
    EXPECT_FALSE(follow().following());
    const double y = t->y();
    stage.pointerMove({300, 100});
    driver.advance(20);
    EXPECT_EQ(t->y(), y) << "it stays where it was dropped";
    stage.pointerUp({300, 100});
}

TEST_F(Follow, NoWobbleOnceAfterARefusedSquare) {
    wobble = true;
    auto t = designed();
    // Set by hand, standing in for a drop that the placing refused.
    builder->doNotWobble = true;
    stage.pointerMove({300, 300});
    follow().moveTokenOn(t);
    EXPECT_EQ(t->rotation(), 0);
    EXPECT_FALSE(builder->doNotWobble) << "the flag is used up";
    stage.pointerUp({300, 300});
    // Later pick-ups tilt again (a seeded source gives some tilt within a few tries).
    bool tilted = false;
    for (int i = 0; i < 5 && !tilted; ++i) {
        follow().moveTokenOn(t);
        tilted = t->rotation() != 0;
        // Checked on each try, so every tilt that is drawn has to stay within the limit, in either
        // direction.
        EXPECT_LE(std::abs(t->rotation()), TokenFollow::kTokenRotation);
        stage.pointerUp({300, 300});
    }
    EXPECT_TRUE(tilted);
}

}  // namespace
}  // namespace vellane::tokens::testing
