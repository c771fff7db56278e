#pragma once

// A test of the whole application, launched over a storage folder of its
// own against the real service.

#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vellane::testing {

class LaunchedApp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ready()) << "vellane-service did not start";
        pointSettingsAt(home.path(), service.base());
        app = std::make_unique<WholeApp>(home.path());
        ASSERT_TRUE(app->launch());
    }

    RealService service;
    QTemporaryDir home;
    std::unique_ptr<WholeApp> app;
};

}  // namespace vellane::testing
