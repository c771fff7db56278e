#pragma once

// A token builder over the shipped clip library, with icons drawn here and
// a scene that each test sets.

#include "FWS/Random.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "tokens/TokenBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace vellane::tokens::testing {

// A 72 x 72 icon per size unit: an opaque square in the middle of clear ground.
QImage squareIcon(int n);

class TokenFixture : public ::testing::Test {
protected:
    TokenFixture();
    // The shipped library, or a copy of it without some classes.
    static std::shared_ptr<stage::ClipLibrary> shippedLibrary();
    static std::shared_ptr<stage::ClipLibrary> libraryWithout(const QStringList& classLines);

    void useLibrary(std::shared_ptr<stage::ClipLibrary> library);
    stage::ClipPtr make(TokenRequest request) { return builder->makeToken(std::move(request)); }

    std::shared_ptr<stage::ClipLibrary> library;
    core::ListenerRegistry listeners;
    fws::SeededRandom random{7};
    TokenSettings settings;
    TokenScene scene{.currentUser = 12};
    TokenHooks hooks;
    QStringList iconsAsked;
    std::vector<stage::ClipPtr> movers;
    std::unique_ptr<TokenBuilder> builder;
    stage::ClipPtr holder = stage::Clip::make("holder");
};

}  // namespace vellane::tokens::testing
