/*
 * Starts the built program and checks over HTTP what callers get from catalogue lists and files,
 * start-up calls, size limits, the mail relay and uploads. Services are started inside the test
 * that needs them, with the options it is about, so tests share no state. Accounts come from
 * signUp, whose id and token go into the later calls. Two tests also use the disk: one to feed the
 * service a catalogue, one to inspect what it stored.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ServiceHarness.h"

using namespace servicetest;

namespace {

// A small catalogue as the build lays it out.
std::string makeCatalogue() {
    // secret.txt lies next to tilesets, not in it, so a path that climbs one folder up from
    // tilesets would find a real file. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete before a service reads them.
    const std::string dir = makeTempDir();
    std::filesystem::create_directories(dir + "/tilesets");
    std::filesystem::create_directories(dir + "/lists");
    std::ofstream(dir + "/tilesets/stone_0000_1.png") << "\x89PNG-stone";
    std::ofstream(dir + "/secret.txt") << "outside";
    std::ofstream(dir + "/lists/tiles.json") << R"([{"id":7,"name":"stone","version":1}])";
    std::ofstream(dir + "/lists/tile-colours.json") << R"([{"id":7,"name":"stone","color":255}])";
    std::ofstream(dir + "/lists/token-icons.json") << R"([{"id":1,"name":"wolf","displayOrder":1}])";
    return dir;
}

}  // namespace

TEST(Public, HelpPrintsUsage) {
    // Quoted, since the build may lie in a folder whose name has a blank.
    FILE* p = ::popen(("'" + programPath() + "' --help").c_str(), "r");
    ASSERT_TRUE(p);
    char line[256] = {0};
    ASSERT_TRUE(fgets(line, sizeof line, p));
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_NE(std::string(line).find("--data DIR"), std::string::npos);
}

TEST(Public, CatalogueListsAndFilesStayInsideTheFolder) {
    const std::string catalogue = makeCatalogue();
    ServiceProcess service({"--catalogue", catalogue});
    EXPECT_EQ(service.get("/api/tiles/all").json().toArray().at(0).toObject().value("name").toString(),
              "stone");
    EXPECT_EQ(service.get("/api/tiles/mega").json().toArray().size(), 1);
    EXPECT_EQ(service.get("/api/tokens/all").json().toArray().at(0).toObject().value("name").toString(),
              "wolf");
    const Answer file = service.get("/files/vellane-prd/tilesets/stone_0000_1.png");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.headers.at("content-type"), "image/png");
    EXPECT_EQ(file.body, "\x89PNG-stone");
    // tiles.json exists, and so does secret.txt once %2F is decoded to a slash, so their 404 is a
    // refusal and not a missing file. The last path asks for an existing tile under another first
    // folder.
    for (const char* path :
         {"/files/vellane-prd/tilesets/..%2Fsecret.txt", "/files/vellane-prd/tilesets/../secret.txt",
          "/files/vellane-prd/lists/tiles.json", "/files/vellane-prd/tilesets/missing.png",
          "/files/other/tilesets/stone_0000_1.png"})
        EXPECT_EQ(service.get(path).status, 404) << path;
    // The favourite takes its brush name from the catalogue.
    const User u = signUp(service, "painter");
    ASSERT_EQ(
        service.send("POST", u.path("favTiles"), QJsonObject{{"tileId", 7}, {"lastModified", 9}}, u.token)
            .status,
        200);
    // The POST sent only the tile id and a time, so the name read back has to come from the list
    // entry with id 7.
    const QJsonObject fav =
        service.get(u.path("favoriteTiles"), u.token).first().value("results").toArray().at(0).toObject();
    EXPECT_EQ(fav.value("tilePaintbrush").toString(), "stone");
    ASSERT_EQ(service.call({"DELETE", u.path("favTiles/7"), {}, u.token}).status, 200);
    EXPECT_EQ(service.get(u.path("favoriteTiles"), u.token).first().value("ids").toArray().size(), 0);
    std::filesystem::remove_all(catalogue);
}

TEST(Public, StartUpRoutesAndBodyLimits) {
    ServiceProcess service;
    EXPECT_EQ(
        service.send("POST", "/api/verCheck", QJsonObject{{"versionNumber", "1.0"}, {"os", "linux"}}).status,
        200);
    EXPECT_EQ(service.get("/api/verCheck?os=linux").status, 200);
    EXPECT_EQ(service.get("/api/rateUs?os=linux").json(), QJsonValue(QJsonArray{}));
    EXPECT_EQ(service.send("POST", "/api/error", QJsonObject{{"msg", "boom"}}).status, 200);
    // These bytes are not JSON either, so 413 shows that size is answered ahead of content.
    EXPECT_EQ(service.call({"POST", "/api/error", std::string(100000, 'x')}).status, 413);
    EXPECT_EQ(service.get("/api/accounts/1/announcements").json(), QJsonValue(QJsonArray{}));
    EXPECT_EQ(service.get("/api/nothing/here").status, 404);
    const User u = signUp(service, "reader");
    // A hundred bytes of balanced brackets are small and valid JSON, so the 400 has to come from
    // their shape: arrays nested fifty deep, with no object at the top.
    EXPECT_EQ(service.call({"PUT", u.path(), std::string(50, '[') + std::string(50, ']'), u.token}).status,
              400);
}

TEST(Public, OlderBuildsAreToldToUpdate) {
    ServiceProcess service({"--min-version", "1.10", "--download-url", "https://example.org/get"});
    // Parts compare as numbers: 1.9.5 is older than 1.10 because 9 is less than 10, though as text
    // it would sort later. The minimum itself is still accepted.
    for (auto [version, status] : {std::pair{"1.9.5", 208}, std::pair{"1.10", 200}, std::pair{"2.0", 200}})
        EXPECT_EQ(
            service.send("POST", "/api/verCheck", QJsonObject{{"versionNumber", version}, {"os", "linux"}})
                .status,
            status)
            << version;
    EXPECT_EQ(service.get("/api/verCheck?os=linux").first().value("url").toString(),
              "https://example.org/get");
}

TEST(Public, MailRelayChecksItsCodeAndHeaders) {
    ServiceProcess closed;
    // Without --relay-code there is nothing to match, and an empty code must not count as equal.
    EXPECT_EQ(closed
                  .call({"POST", "/api/FWSMailer?code=&recipient=a%40b.org&subject=s&text=&replyTo=",
                         "<HTML>x</HTML>"})
                  .status,
              401);
    ServiceProcess relay({"--relay-code", "sesame"});
    const std::string base = "/api/FWSMailer?code=sesame&recipient=";
    EXPECT_EQ(relay.call({"POST", "/api/FWSMailer?code=wrong&recipient=a%40b.org&subject=s", "x"}).status,
              401);
    // %0D%0A decodes to a line break, which would end the subject and begin a Bcc header. The code
    // in base is right, so the 400 is about the subject.
    EXPECT_EQ(relay.call({"POST", base + "a%40b.org&subject=one%0D%0ABcc:%20x%40y.org", "x"}).status, 400);
    EXPECT_EQ(relay.call({"POST", base + "a%40b.org,c%40d.org&subject=s", "x"}).status, 400);
    EXPECT_EQ(relay.call({"POST", base + "a%40b.org&subject=s", std::string(61000, 'x')}).status, 413);
    // No mail server: a clear failure, so that the client opens its mail link.
    EXPECT_EQ(
        relay.call({"POST", base + "a%40b.org&subject=Names&text=&replyTo=me%40x.org", "<HTML>x</HTML>"})
            .status,
        500);
}

TEST(Public, UploadsAreStoredPrivatelyUnderTheServicesName) {
    ServiceProcess service;
    const User u = signUp(service, "uploader");
    // The line break before the closing boundary belongs to the boundary, so the stored file must
    // hold exactly SQLITE-DATA. The boundary here and in the Content-Type header have to stay the
    // same.
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"db\"; filename=\"../../etc/passwd\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nSQLITE-DATA\r\n--XyZ--\r\n";
    const Answer a = service.call({"POST",
                                   "/upload?accountName=" + std::to_string(u.id),
                                   body,
                                   u.token,
                                   {{"Content-Type", "multipart/form-data; boundary=XyZ"}}});
    ASSERT_EQ(a.status, 200) << a.body;
    // Counted because the checks in the loop would pass unseen over an empty folder.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(service.dataDir() + "/uploads")) {
        ++files;
        EXPECT_EQ(e.path().filename().string().find(".."), std::string::npos);
        std::ifstream in(e.path());
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "SQLITE-DATA");
        EXPECT_EQ(std::filesystem::status(e.path()).permissions() & std::filesystem::perms::others_all,
                  std::filesystem::perms::none);
    }
    EXPECT_EQ(files, 1);
}
