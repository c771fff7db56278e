#pragma once

// A storage directory of its own for one start of the application, whose
// settings point at the real service on a free port.

#include "support/RealService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class StartupHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ready()) << "vellane-service did not start";
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QDir().mkpath(home.path() + "/vellane");
        QFile ini(home.path() + "/vellane/settings.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("service = " + service.base() + "\n");
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    vellane::testing::RealService service;
    QTemporaryDir home;
};
