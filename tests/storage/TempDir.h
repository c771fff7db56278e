#pragma once

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// A fresh folder per test, removed with it.
struct TempDir {
    QTemporaryDir dir;
    TempDir() { EXPECT_TRUE(dir.isValid()); }
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
};
