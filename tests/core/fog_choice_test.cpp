#include "core/play/FogChoice.h"

#include <gtest/gtest.h>

using vellane::core::FogChoice;
using vellane::core::FogSettings;

// A game's row numbers its fog; what the open game holds is read from them
// once and numbered the same way again for the service.
TEST(FogChoice, TheNumbersOfAGamesRowReadAsNoFogOrAModeAndGoBackAsTheyCame) {
    struct Case {
        FogSettings stored;
        std::optional<int> mode;
        FogSettings sent;
    };
    for (const auto& c : {
             Case{{.mode = 0, .radius = 6, .allyView = 1},
                  std::nullopt,
                  {.mode = 0, .radius = 6, .allyView = 1}},
             Case{{.mode = 1, .radius = 2, .allyView = 0}, 1, {.mode = 1, .radius = 2, .allyView = 0}},
             Case{{.mode = 3, .radius = 50, .allyView = 1}, 3, {.mode = 3, .radius = 50, .allyView = 1}},
             // Beyond the mode table there is no fog, as the table reads it.
             Case{{.mode = 4, .radius = 6, .allyView = 1},
                  std::nullopt,
                  {.mode = 0, .radius = 6, .allyView = 1}},
             Case{{.mode = -1, .radius = 6, .allyView = 2},
                  std::nullopt,
                  {.mode = 0, .radius = 6, .allyView = 1}},
         }) {
        FogChoice fog;
        fog.take(c.stored);
        EXPECT_EQ(fog.mode(), c.mode) << c.stored.mode;
        EXPECT_EQ(fog.fogged(), c.mode.has_value()) << c.stored.mode;
        EXPECT_EQ(fog.settings(), c.sent) << c.stored.mode;
    }
}
