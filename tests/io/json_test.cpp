/*
 * Checks the text that jsonText writes and the input that parseJson takes or refuses. Most cases
 * compare exact bytes, so key order, spacing and escapes count; reading the text back shows that
 * reordering keys changes no value.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "platform/io/Json.h"

namespace vellane::io {
namespace {

TEST(Json, WholeNumbersStayPlainDecimalsOfSixtyFourBits) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it must remain a 64-bit integer
    // on the way out and back. The other value starts as a double and must still be written
    // without exponent or fraction.
    const QJsonObject row{{"lastModified", 1735432123456.0}, {"id", qint64(9007199254740993)}};
    const QByteArray text = jsonText(row);
    EXPECT_TRUE(text.contains("\"lastModified\":1735432123456")) << text.constData();
    EXPECT_TRUE(text.contains("\"id\":9007199254740993")) << text.constData();
    const auto back = parseJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toObject()["id"].toInteger(), 9007199254740993);
}

TEST(Json, ReadsAndWritesScalarsAndRefusesWhatIsNotJson) {
    EXPECT_EQ(jsonText(QJsonValue(5)), "5");
    EXPECT_EQ(jsonText(QJsonValue(QJsonValue::Null)), "null");
    EXPECT_EQ(jsonText(QJsonValue("a\"b")), "\"a\\\"b\"");
    EXPECT_EQ(parseJson("\"text\"")->toString(), "text");
    EXPECT_EQ(parseJson(" 42 ")->toInteger(), 42);
    // Blank text is refused as well, and so is "1, 2", where a complete value is followed by more.
    for (const char* bad : {"", "  ", "<html></html>", "1, 2", "]", "{\"a\":"}) {
        EXPECT_FALSE(parseJson(bad)) << bad;
    }
}

TEST(Json, KeysGoInTheOrderAskedAtEveryDepthAndTheRestAfterThem) {
    const QJsonObject creation{{"password", "1357"}, {"email", "a@b.org"}, {"SessID", "s-1"}};
    const QStringList order{"password", "email", "SessID"};
    EXPECT_EQ(jsonText(creation, order), R"({"password":"1357","email":"a@b.org","SessID":"s-1"})");
    const QJsonArray rows{QJsonObject{{"zeta", 1}, {"id", 2}, {"alpha", QJsonObject{{"b", 1}, {"id", 0}}}}};
    // The outer object gives id and zeta in the order asked, then alpha, which was not named. The
    // same order applies inside alpha, so id precedes b there, and "missing" leaves no trace.
    EXPECT_EQ(jsonText(rows, {"id", "zeta", "missing"}), R"([{"id":2,"zeta":1,"alpha":{"id":0,"b":1}}])");
    EXPECT_EQ(jsonText(QJsonValue(7), order), "7");
    EXPECT_EQ(jsonText(creation, {}), jsonText(creation));
    EXPECT_EQ(parseJson(jsonText(creation, order))->toObject(), creation);
}

TEST(Json, KeysNamedInAnOrderGoFirstInThatOrderAndTheOthersFollowSorted) {
    const QJsonObject body{
        {"tileId", 3}, {"lastModified", 5}, {"b", QJsonObject{{"z", 1}, {"a", 2}}}, {"a\"q", 0}};
    struct Case {
        QStringList order;
        QByteArray text;
    };
    // With the order tileId, lastModified, those two go first and the remaining keys, a"q and b,
    // follow sorted. Keys inside b are sorted too, as none of them is named.
    for (const auto& c : std::vector<Case>{
             {{}, R"({"a\"q":0,"b":{"a":2,"z":1},"lastModified":5,"tileId":3})"},
             {{"tileId", "lastModified"}, R"({"tileId":3,"lastModified":5,"a\"q":0,"b":{"a":2,"z":1}})"},
             // Names the object lacks, and names given twice, are passed over.
             {{"gone", "b", "tileId", "b"}, R"({"b":{"a":2,"z":1},"tileId":3,"a\"q":0,"lastModified":5})"},
         }) {
        EXPECT_EQ(jsonText(body, c.order), c.text) << c.order.join(",").toStdString();
        EXPECT_EQ(parseJson(jsonText(body, c.order))->toObject(), body);
    }
    EXPECT_EQ(jsonText(QJsonArray{1, 2}, {"a"}), "[1,2]");
}

}  // namespace
}  // namespace vellane::io
