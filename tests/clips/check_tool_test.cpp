// The build step: vellane-clipcheck fails on a bad clip file with its file
// and line, and copies only files that passed, leaving no stale file behind.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// /proc/self/exe links to the running test binary, so the path found does not depend on the
// working directory. It needs a system with a Linux-style /proc.
QString checker() {
    // Beside the tests' folder, as the build lays them out.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // cleanPath folds the "..": a test at /b/tests/t gives /b/bin/vellane-clipcheck.
    return QDir::cleanPath(QFileInfo(exe).path() + QStringLiteral("/../bin/vellane-clipcheck"));
}

// An ASSERT in a helper leaves only the helper, so the calling test runs on with the failure
// recorded. The file is closed as f goes out of scope, so the tool started afterwards reads the
// whole text.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

struct CheckRun {
    int code;
    QString errors;
};

// Only standard error is kept, since the faults are looked for there. The wait fails if the tool
// cannot start or runs past 30 seconds; the test then goes on, and the code it compares means
// nothing.
CheckRun check(const QStringList& args) {
    QProcess p;
    p.start(checker(), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

TEST(ClipCheck, ABadFileFailsWithFileAndLine) {
    QTemporaryDir dir;
    const QString clips = dir.path() + QStringLiteral("/clips");
    // The fault stands on the second line, after a good first one, so a reported line of 2 shows
    // that lines count from 1.
    write(clips + QStringLiteral("/maps/ruler.clip"), "clip Ruler\n  art tick ui/tick x=oops\n");
    const CheckRun run = check({QStringLiteral("--copy-to"), dir.path() + QStringLiteral("/out"), clips});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(
        run.errors.contains(clips + QStringLiteral("/maps/ruler.clip:2: x wants a number, not \"oops\"")))
        << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/out/maps/ruler.clip")));  // nothing copied
}

TEST(ClipCheck, PicturesAreFoundAsSourcesOrRenderedAndGoodFilesAreMirrored) {
    QTemporaryDir dir;
    const QString clips = dir.path() + QStringLiteral("/clips"), out = dir.path() + QStringLiteral("/out");
    write(dir.path() + QStringLiteral("/src/ui/tick.svg"), "<svg/>");
    // An empty file is enough: the run below must pass, so a picture has to be present but need
    // not be a readable image.
    write(dir.path() + QStringLiteral("/built/ui/dot.png"), "");
    write(clips + QStringLiteral("/maps/ruler.clip"), "clip Ruler\n  art tick ui/tick\n  art dot ui/dot\n");
    // This file has no source under clips; it stands for what an earlier run left and must be gone
    // after the copy.
    write(out + QStringLiteral("/old/gone.clip"), "clip Gone\n");
    const QStringList args{QStringLiteral("--art"),
                           dir.path() + QStringLiteral("/src"),
                           QStringLiteral("--art"),
                           dir.path() + QStringLiteral("/built"),
                           QStringLiteral("--copy-to"),
                           out,
                           clips};
    const CheckRun run = check(args);
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/maps/ruler.clip")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/old/gone.clip")));

    const CheckRun without = check({clips});  // no folder holds the pictures
    EXPECT_EQ(without.code, 1);
    EXPECT_TRUE(without.errors.contains(QStringLiteral("ruler.clip:2: no picture ui/tick for tick")));
}

}  // namespace
