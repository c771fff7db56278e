#pragma once

// One user's whole application against the real service, signed in on the
// home page of a new account, on the screen that the platform shows. The
// connection runs through a proxy whose weather a test may change.

#include "monkey/TroubledProxy.h"
#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pages {

using vellane::testing::WholeApp;

class SignedIn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ready()) << "vellane-service did not start";
        vellane::testing::pointSettingsAt(home.path(),
                                          "http://127.0.0.1:" + QByteArray::number(proxy.port()) + "/");
        app = std::make_unique<WholeApp>(home.path());
        ASSERT_TRUE(app->launch());
        ASSERT_TRUE(app->createAccount("Wanderer", "wanderer@example.org", "2684"));
    }
    // The modal overlay and a part of it, where it is up.
    vellane::stage::ClipPtr dialog() { return WholeApp::sub(app->app().layers().app, "cancelOverlay"); }
    // Whether a text on display holds the words.
    bool showsWords(const QString& words) { return holdsWords(*app->stage().root(), words); }
    static bool holdsWords(const vellane::stage::DisplayObject& object, const QString& words) {
        if (!object.visible()) return false;
        if (auto* field = dynamic_cast<const vellane::stage::TextField*>(&object))
            return field->text().contains(words);
        if (auto* clip = dynamic_cast<const vellane::stage::Clip*>(&object))
            for (const auto& child : clip->children())
                if (holdsWords(*child, words)) return true;
        return false;
    }
    // The words of the dialog's message.
    QString message() {
        auto msg = WholeApp::sub(dialog(), "msg");
        auto f = msg ? msg->field("txt") : nullptr;
        return f ? f->text() : QString();
    }
    QString dialogText(std::string_view field) {
        auto clip = dialog();
        auto f = clip ? clip->field(field) : nullptr;
        return f ? f->text() : QString();
    }

    vellane::testing::RealService service;
    monkey::TroubledProxy proxy{service.port(), 7};
    QTemporaryDir home;
    std::unique_ptr<WholeApp> app;
};

}  // namespace pages
