/*
 * Follows configuration from text to disk: parseSettings and loadSettings produce Settings,
 * Environment::from derives addresses and a prefix from them, and StorageFolders turns such a
 * prefix into paths and directories. It also checks how a system's name is classified. Errors in
 * the settings text are collected as problems and the rest is kept, whereas an unknown environment
 * and a folder that cannot be made throw. One test changes XDG_DATA_HOME for the process; those
 * that create files do so in temporary directories.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/device/DeviceFacts.h"
#include "platform/io/Environment.h"
#include "platform/io/Settings.h"

namespace vellane::io {
namespace {

TEST(Settings, TheFileOverridesWhatTheBuildFixed) {
    // The text mixes a comment, a blank line and keys with and without spaces around the sign.
    // "abc==" shows that a line is split at its first equals sign and that later ones belong to
    // the value.
    const auto loaded = parseSettings(R"(# for the group's own service
service = https://tabletop.example.net:9000
files=https://files.example.net/
relayCode = abc==
deviceOS = iPhone OS 17

fb_URL = https://social.example/vellane
contactMail = keeper@example.net
termsURL =
)",
                                      "settings.ini");
    EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join("\n").toStdString();
    const Settings& s = loaded.settings;
    // The file gives this address without a slash at the end and the parser adds one, so that
    // paths such as "api/" can be appended directly.
    EXPECT_EQ(s.service, "https://tabletop.example.net:9000/");
    EXPECT_EQ(s.files, "https://files.example.net/");
    EXPECT_EQ(s.relayCode, "abc==");
    EXPECT_EQ(s.deviceOS, "iPhone OS 17");
    EXPECT_EQ(*s.links.byKey("fb_URL"), "https://social.example/vellane");
    EXPECT_EQ(s.links.contactMail, "keeper@example.net");
    EXPECT_TRUE(s.links.termsURL.isEmpty()) << "an empty address opens nothing";
    EXPECT_EQ(s.environment, Settings::builtIn().environment) << "the environment is compiled in";
}

TEST(Settings, AMalformedFileSaysWhichLineAndKeepsTheRest) {
    const auto loaded = parseSettings(
        "service = http://10.0.0.2:8470/\nthis is not a setting\nservcie = x\n"
        "service = ftp://nowhere\ncontactMail = not-an-address\n",
        "settings.ini");
    // Has to stop the test on a mismatch, since the lines below index up to problems[3].
    ASSERT_EQ(loaded.problems.size(), 4);
    EXPECT_TRUE(loaded.problems[0].startsWith("settings.ini, line 2: expected \"key = value\""))
        << loaded.problems[0].toStdString();
    EXPECT_TRUE(loaded.problems[1].contains("there is no setting \"servcie\""));
    EXPECT_TRUE(loaded.problems[2].contains("line 4"));
    EXPECT_TRUE(loaded.problems[3].contains("not a mail address"));
    EXPECT_EQ(loaded.settings.service, "http://10.0.0.2:8470/");
}

TEST(Settings, AMissingFileGivesTheBuiltInValues) {
    QTemporaryDir dir;
    // The directory is empty, so the file does not exist. That counts as a normal start and not as
    // a problem.
    const auto loaded = loadSettings(dir.filePath("settings.ini"));
    EXPECT_TRUE(loaded.problems.isEmpty());
    EXPECT_EQ(loaded.settings.service, "http://127.0.0.1:8470/");
}

TEST(Environment, ComposesTheAddressesAndThePrefix) {
    struct Case {
        QString env, files, filesPath, nsENV;
        bool label;
    };
    const std::vector<Case> cases{
        {"prd", "", "http://h:1/files/vellane-prd", "", false},
        {"tst", "https://cdn.example/", "https://cdn.example/vellane-tst", "_tst/", false},
        {"dev", "", "http://h:1/files/vellane-dev", "_dev/", true},
        {"lcl", "/home/dev/art", "/home/dev/art", "_lcl/", true},
        {"kub", "", "http://h:1/files/vellane-kub", "_kub/", true},
    };
    for (const Case& c : cases) {
        Settings settings = Settings::builtIn();
        settings.environment = c.env;
        settings.service = "http://h:1/";
        settings.files = c.files;
        const Environment e = Environment::from(settings);
        EXPECT_EQ(e.rAPI, "http://h:1/api/");
        EXPECT_EQ(e.syncURL, "http://h:1/stream/");
        EXPECT_EQ(e.siteURL, e.rAPI);
        EXPECT_EQ(e.filesPath, c.filesPath) << c.env.toStdString();
        EXPECT_EQ(e.filesAreLocal, c.env == "lcl");
        EXPECT_EQ(e.nsENV, c.nsENV);
        EXPECT_EQ(e.labelShown(), c.label);
        EXPECT_EQ(e.relayBase, "http://h:1");
    }
    // Just the first "xx" is replaced by the environment's name; the second stays as it is.
    EXPECT_EQ(Environment::from({.environment = "dev", .service = "http://h/"}).labelText("env: xx, xx"),
              "env: dev, xx");
    EXPECT_THROW(Environment::from({.environment = "qa", .service = "http://h/"}), std::invalid_argument);
}

TEST(StorageFolders, KeepEachEnvironmentApartAndAreMadeWhenMissing) {
    QTemporaryDir dir;
    // Calling under() works out the paths and creates nothing; make() creates the directories.
    // This is why the folder of prd is still absent after tst.make().
    const auto prd = StorageFolders::under(dir.path(), "");
    const auto tst = StorageFolders::under(dir.path(), "_tst/");
    EXPECT_EQ(prd.appdb, dir.path() + "/cnfg/vlne.db");
    EXPECT_EQ(tst.appdb, dir.path() + "/_tst/cnfg/vlne.db");
    const auto names = tst.directoriesToMake();
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.front(), dir.path() + "/_tst/db");
    EXPECT_EQ(names.back(), dir.path() + "/_tst/tilesets");

    tst.make();
    for (const QString& folder : names) EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    EXPECT_FALSE(QDir(prd.dbFolder).exists());
    QDir(tst.x3Folder).removeRecursively();
    // make() can be repeated: it accepts the folders that exist and creates the one that was
    // removed.
    tst.make();
    EXPECT_TRUE(QDir(tst.x3Folder).exists()) << "a folder deleted between runs comes back";

    // A file where a folder must go: the error names the folder.
    QFile blocker(dir.filePath("blocked"));
    // Opening for writing creates the file. No directory can be made beneath a plain file, so
    // make() fails at the first folder, db.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        StorageFolders::under(dir.filePath("blocked"), "").make();
        // Reached only if make() did not throw. An exception of another type would pass the
        // handler below and fail the test as well.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("blocked/db"), std::string::npos) << e.what();
    }
}

TEST(StorageDirectory, FollowsXdgDataHome) {
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/data-home");
    EXPECT_EQ(storageDirectory(), "/tmp/data-home/vellane");
    // The second call must give a different answer from the first, so storageDirectory() has to
    // read the variable anew and not remember a result.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(storageDirectory(), QDir::homePath() + "/.local/share/vellane");
    if (!saved.isEmpty()) qputenv("XDG_DATA_HOME", saved);
}

TEST(DeviceFacts, TheSystemsNameSplitsDesktopFromTouchAndIOS) {
    struct Case {
        const char* os;
        bool desktop, windows, ios;
    };
    // Case does not matter, as "IPADOS 16" shows. Neither that name nor "iPhone OS" contains
    // "ios", so they are recognised by something other than that rule. A name with both Linux and
    // Android counts as touch, so finding "Linux" is not enough for a desktop.
    const std::vector<Case> cases{
        {"Windows 11", true, true, false},
        {"Mac OS 14.2", true, false, false},
        {"Debian GNU/Linux 12 (bookworm)", true, false, false},
        {"iPhone OS 17.1", false, false, true},
        {"IPADOS 16", false, false, true},
        {"Android 14", false, false, false},
        {"Linux 5.10 (Android 13)", false, false, false},
        {"Sailfish 4", false, false, false},
        {"KaiOS 3", false, false, true},  // the rule is a plain "ios" inside the name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device::isDesktopOS(c.os), c.desktop) << c.os;
        EXPECT_EQ(device::isWindowsOS(c.os), c.windows) << c.os;
        EXPECT_EQ(device::isIOSOS(c.os), c.ios) << c.os;
    }
    // The name passed in decides the kind of device, so a phone can be tested on a desktop
    // machine.
    const auto phone = device::DeviceFacts::read("iPhone OS 17");
    EXPECT_TRUE(phone.isIOS);
    EXPECT_FALSE(phone.deviceID) << "iOS reports no hardware address";
    // Without a name the facts come from the machine that runs the test, so most checks can ask
    // only for plausible values.
    const auto here = device::DeviceFacts::read();
    EXPECT_FALSE(here.deviceOS.isEmpty());
    EXPECT_GT(here.deviceMemTotal, 0);
    EXPECT_EQ(here.appName, "FWS theVellane");
    EXPECT_TRUE(here.deviceRes.contains('X'));
}

}  // namespace
}  // namespace vellane::io
