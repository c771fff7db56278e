/*
 * Reads room templates from JSON, turns a template and a rectangle into a list of layings, and
 * lays them through the tile engine. parseRoomTable checks the rules on reading, and the planning
 * code relies on those checks when it indexes options and turns. planRoom works in the template's
 * unrotated frame, with RoomFrame converting to map points. RoomRun then takes the layings in
 * order, one swath at a time, and holds the engine's room settings from its constructor until the
 * layNext call that finds nothing left.
 */
#include "tiles/rules/Rooms.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vellane::tiles {

namespace {

// Reading the room table: every fault names the room and the rule.
class RuleReader {
public:
    // Reading goes on with default values after a fault, so the caller has to look at error before
    // using the rule.
    explicit RuleReader(QString where) : where_(std::move(where)) {}
    QString error;

    std::optional<Parity> parity(const QJsonValue& v) {
        if (v == QJsonValue("odd")) return Parity::Odd;
        if (v == QJsonValue("even")) return Parity::Even;
        fail(QStringLiteral("a parity is \"odd\" or \"even\""));
        return std::nullopt;
    }

    std::vector<int> ints(const QJsonValue& v) {
        std::vector<int> out;
        if (!v.isArray()) fail(QStringLiteral("expected a list of numbers"));
        // An entry that is not a number becomes 0 without a fault, and a value that is not a list
        // gives an empty result.
        for (const auto& e : v.toArray()) out.push_back(e.toInt());
        return out;
    }

    std::array<int, 2> pair(const QJsonValue& v) {
        const auto n = ints(v);
        if (n.size() != 2) fail(QStringLiteral("expected two numbers"));
        return n.size() == 2 ? std::array<int, 2>{n[0], n[1]} : std::array<int, 2>{};
    }

    RoomRule rule(const QJsonObject& o) {
        RoomRule r;
        // A JSON null becomes an empty option, which planRoom treats as laying nothing; it still
        // counts as an option and can be picked.
        for (const auto& opt : o.value("options").toArray())
            r.options.push_back(opt.isNull() ? std::nullopt : std::optional(opt.toString()));
        if (r.options.empty()) fail(QStringLiteral("a rule needs options"));

        const auto cover = o.value("tileCover").toArray();
        // The nested pairs are flattened to top, bottom, left, right. RoomFrame::cover depends on
        // this order, since it measures the first two along the template's height and the last two
        // along its width.
        if (cover.size() != 2 || cover[0].toArray().size() != 2 || cover[1].toArray().size() != 2)
            fail(QStringLiteral("tileCover is [[top, bottom], [left, right]]"));
        else
            r.cover = {cover[0][0].toString(), cover[0][1].toString(), cover[1][0].toString(),
                       cover[1][1].toString()};

        if (o.contains("minWH")) {
            const auto m = pair(o["minWH"]);
            r.minW = m[0];
            r.minH = m[1];
        }
        if (o.contains("maxWH")) r.maxWH = pair(o["maxWH"]);
        if (o.contains("oddAndEven")) r.oddAndEven = parity(o["oddAndEven"]);
        r.shiftTileX = shift(o, "shiftTileX");
        r.shiftTileY = shift(o, "shiftTileY");
        for (const auto& list : o.value("forceRotate").toArray()) r.forceRotate.push_back(ints(list));
        // forcedTurn indexes this list with the chosen option without a range check, so the sizes
        // must agree. An inner list may be empty, which leaves that option without a forced turn.
        if (o.contains("forceRotate") && r.forceRotate.size() != r.options.size())
            fail(QStringLiteral("forceRotate holds one list per option"));
        if (o.contains("forceRandom")) r.forceRandom = ints(o["forceRandom"]);
        if (o.contains("repeatIt")) r.repeatIt = repeat(o["repeatIt"].toArray());
        if (o.contains("truncateRepeat")) {
            const auto m = ints(o["truncateRepeat"]);
            if (m.size() == 4)
                r.truncateRepeat = {m[0], m[1], m[2], m[3]};
            else
                fail(QStringLiteral("truncateRepeat is [top, bottom, left, right]"));
        }
        return r;
    }

private:
    std::optional<RoomRule::Shift> shift(const QJsonObject& o, const char* key) {
        if (!o.contains(QLatin1String(key))) return std::nullopt;
        const auto a = o.value(QLatin1String(key)).toArray();
        if (a.size() != 2) {
            fail(QStringLiteral("%1 is [parity, units]").arg(QLatin1String(key)));
            return std::nullopt;
        }
        // A bad parity still yields a shift with Even, but parity() has recorded the fault and
        // parseRoomTable will reject the table.
        return RoomRule::Shift{parity(a[0]).value_or(Parity::Even), a[1].toInt()};
    }

    RoomRule::Repeat repeat(const QJsonArray& a) {
        RoomRule::Repeat r;
        if (a.size() < 3) {
            fail(QStringLiteral("repeatIt is [n, [top, bottom], [left, right]] and maybe \"newOption\""));
            return r;
        }
        r.times = a[0].toInt();
        const auto tb = pair(a[1]);
        const auto lr = pair(a[2]);
        r.steps = {tb[0], tb[1], lr[0], lr[1]};
        r.newOption = a.size() > 3 && a[3].toString() == u"newOption";
        return r;
    }

    void fail(const QString& what) {
        // Keeps the first fault, since later ones may just follow from it.
        if (error.isEmpty()) error = where_ + QStringLiteral(": ") + what;
    }
    QString where_;
};

int parityOk(Parity p, int n) {
    return (p == Parity::Even) == (n % 2 == 0);
}

// Size must be at least 1, or the upper bound becomes -1. rule() reports a rule without options,
// and forcedTurn returns before drawing from an empty list.
int pickIndex(const RandomSource& random, std::size_t size) {
    return random(static_cast<int>(size) - 1, 0);
}

// The room's own turn of a shift given in the template frame.
MapPoint turned(MapPoint s, int r) {
    // Clockwise with y pointing down: at 90 a shift of (50, 0), to the right, becomes (0, 50),
    // downward.
    switch (r) {
        case 90:
            return {-s.y, s.x};
        case 180:
            return {-s.x, -s.y};
        case 270:
            return {s.y, -s.x};
        default:
            return s;
    }
}

// Margins top, bottom, left, right of the template, as they fall in the room.
std::array<int, 4> turnedMargins(const std::array<int, 4>& m, int r) {
    const auto [t, b, l, rt] = m;
    switch (r) {
        case 90:
            // At 90 the template's left side lies along the room's top and its top along the
            // room's right, matching the corners in RoomFrame::cover.
            return {l, rt, b, t};
        case 180:
            return {b, t, rt, l};
        case 270:
            return {rt, l, t, b};
        default:
            return m;
    }
}

}  // namespace

const RoomTemplate* RoomTable::find(const QString& name) const {
    for (const auto& r : rooms)
        if (r.name == name) return &r;
    return nullptr;
}

RoomTable parseRoomTable(const QByteArray& json) {
    RoomTable table;
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        table.error = QStringLiteral("The room table does not parse: %1").arg(parseError.errorString());
        return table;
    }
    for (const auto& roomValue : doc.object().value("rooms").toArray()) {
        const auto o = roomValue.toObject();
        RoomTemplate room{o.value("name").toString(), o.value("filter").toString(), {}};
        const auto rules = o.value("rules").toArray();
        for (qsizetype i = 0; i < rules.size(); ++i) {
            RuleReader reader(QStringLiteral("%1, rule %2").arg(room.name).arg(i + 1));
            room.rules.push_back(reader.rule(rules[i].toObject()));
            // One faulty rule discards the whole table, including rooms already read, so a caller
            // gets either all rooms or an error.
            if (!reader.error.isEmpty()) {
                table.error = reader.error;
                table.rooms.clear();
                return table;
            }
        }
        table.rooms.push_back(std::move(room));
    }
    // Also reached when the document is valid JSON but not an object, or has no "rooms" list.
    if (table.rooms.empty()) table.error = QStringLiteral("The room table holds no rooms.");
    return table;
}

RoomTable builtInRoomTable() {
    QFile file(QStringLiteral(":/rooms/rooms.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The room templates are not built into this program.")};
    return parseRoomTable(file.readAll());
}

QString roomPicture(const QString& roomName) {
    QString stem;
    // A run of other characters becomes one dash, with none at the start or end: "The Inn's Hall!"
    // gives "the-inn-s-hall".
    for (const QChar c : roomName.toLower())
        if (c.isLetterOrNumber())
            stem += c;
        else if (!stem.isEmpty() && !stem.endsWith(u'-'))
            stem += u'-';
    while (stem.endsWith(u'-')) stem.chop(1);
    return QStringLiteral("rooms/") + stem;
}

int coverPosition(const QString& text, int extent) {
    const auto at = text.indexOf(u'%');
    const QString before = at < 0 ? text : text.left(at);
    const QString after = at < 0 ? QString() : text.mid(at + 1);
    // "50%+100" over an extent of 300 gives a share of 150, which rounds up to 200, and the offset
    // makes it 300. The offset is added after rounding, so it can place an edge off the whole
    // squares. Text without a percent sign is read as a percentage with no offset.
    const double p = before.toDouble();  // not a number reads as 0
    const int n = after.isEmpty() ? 0 : after.toInt();
    const double share = std::trunc(p / 100.0 * extent);
    return static_cast<int>(std::floor(share / 100.0 + 0.5)) * 100 + n;
}

std::vector<int> pickRoomOptions(const RoomTemplate& room, const RandomSource& random) {
    std::vector<int> picks;
    // Rules that may not apply get a pick too, because planRoom matches picks to rules by index.
    for (const auto& rule : room.rules) picks.push_back(pickIndex(random, rule.options.size()));
    return picks;
}

namespace {

// A room rectangle seen from its template: the template is laid out for a
// room at rotation 0 and turned with it.
class RoomFrame {
public:
    RoomFrame(SquareBounds rect, int rotation) : rect_(rect), r_(normalisedRotation(rotation)) {
        // Bounds run between square centres, so a room from 0 to 300 is 300 units in extent but
        // four squares wide, hence the + 1. At 90 and 270 the template's width runs along the
        // room's height: a room 4 wide and 2 high counts as 2 wide and 4 high.
        const int W = rect.maxX - rect.minX, H = rect.maxY - rect.minY;
        const bool upright = r_ == 0 || r_ == 180;
        tw_ = (upright ? W : H) / 100 + 1;
        th_ = (upright ? H : W) / 100 + 1;
        extentTB_ = upright ? H : W;
        extentLR_ = upright ? W : H;
    }

    int rotation() const { return r_; }

    // Size and parity conditions, in squares of the template frame.
    bool applies(const RoomRule& rule) const {
        if (rule.oddAndEven && !parityOk(*rule.oddAndEven, tw_)) return false;
        if (th_ < rule.minH || tw_ < rule.minW) return false;
        return !(rule.maxWH && th_ > (*rule.maxWH)[1] && tw_ > (*rule.maxWH)[0]);
    }

    MapPoint objectShift(const RoomRule& rule) const {
        auto units = [&](const std::optional<RoomRule::Shift>& s) {
            // A shift that is absent, or whose parity does not match the template width, counts as
            // 0.
            return s && parityOk(s->when, tw_) ? s->units : 0;
        };
        return turned({units(rule.shiftTileX), units(rule.shiftTileY)}, r_);
    }

    // The k-th laying of a rule, as start and end corners in the room.
    std::pair<MapPoint, MapPoint> cover(const RoomRule& rule, int k) const {
        std::array<int, 4> at{};  // top, bottom, left, right in the template frame
        for (std::size_t side = 0; side < 4; ++side) {
            const int step = rule.repeatIt ? rule.repeatIt->steps[side] : 0;
            // Steps are map units added to the computed edges, so the first laying, k = 0, lies
            // exactly where the cover says.
            at[side] = coverPosition(rule.cover[side], side < 2 ? extentTB_ : extentLR_) + k * step;
        }
        const auto [top, bottom, left, right] = at;
        const SquareBounds& b = rect_;
        // Turning moves the corner that start stands for, so start may have the larger
        // coordinates. In a room from (0, 0) to (300, 100) at 90, the template's top row runs from
        // (300, 0) to (300, 100), the right-hand column.
        switch (r_) {
            case 90:
                return {{b.maxX - top, b.minY + left}, {b.maxX - bottom, b.minY + right}};
            case 180:
                return {{b.maxX - left, b.maxY - top}, {b.maxX - right, b.maxY - bottom}};
            case 270:
                return {{b.minX + top, b.maxY - left}, {b.minX + bottom, b.maxY - right}};
            default:
                return {{b.minX + left, b.minY + top}, {b.minX + right, b.minY + bottom}};
        }
    }

    // A repetition ends where it would reach into the rule's margins.
    bool reachesMargins(const RoomRule& rule, MapPoint start, MapPoint end) const {
        const auto m = turnedMargins(rule.truncateRepeat, r_);
        return start.y < rect_.minY + m[0] || end.y > rect_.maxY - m[1] || start.x < rect_.minX + m[2] ||
               end.x > rect_.maxX - m[3];
    }

private:
    SquareBounds rect_;
    int r_;
    int tw_, th_, extentTB_, extentLR_;
};

std::optional<int> forcedTurn(const RoomRule& rule, int choice, int roomRotation,
                              const RandomSource& random) {
    if (rule.forceRotate.empty()) return std::nullopt;
    const auto& turns = rule.forceRotate[static_cast<std::size_t>(choice)];
    if (turns.empty()) return std::nullopt;
    // The forced turn is relative to the template, so the room's rotation is added: 270 in a room
    // at 180 makes 450, which normalisedRotation then reduces.
    return normalisedRotation(turns[static_cast<std::size_t>(pickIndex(random, turns.size()))] +
                              roomRotation);
}

}  // namespace

std::vector<RoomLaying> planRoom(const RoomTemplate& room, const std::vector<int>& picks, SquareBounds rect,
                                 int rotation, const RandomSource& random) {
    std::vector<RoomLaying> layings;
    const RoomFrame frame(rect, rotation);
    for (std::size_t i = 0; i < room.rules.size(); ++i) {
        const RoomRule& rule = room.rules[i];
        if (!frame.applies(rule)) continue;
        // With newOption the given picks are ignored for the first laying as well as the
        // repetitions.
        const bool freshPicks = rule.repeatIt && rule.repeatIt->newOption;
        const int times = rule.repeatIt ? rule.repeatIt->times : 0;
        // The bound is inclusive: times = 2 gives up to three layings, and a rule without repeatIt
        // gets one.
        for (int k = 0; k <= times; ++k) {
            // Picks made for another template are made afresh.
            const bool picked = !freshPicks && i < picks.size() && picks[i] >= 0 &&
                                static_cast<std::size_t>(picks[i]) < rule.options.size();
            const int choice = picked ? picks[i] : pickIndex(random, rule.options.size());
            const auto& brush = rule.options[static_cast<std::size_t>(choice)];
            if (!brush) continue;  // nothing this time; the repetition goes on
            const auto [start, end] = frame.cover(rule, k);
            if (rule.repeatIt && frame.reachesMargins(rule, start, end)) break;
            layings.push_back({static_cast<int>(i), *brush, start, end,
                               forcedTurn(rule, choice, frame.rotation(), random), rule.forceRandom,
                               frame.objectShift(rule), freshPicks});
        }
    }
    return layings;
}

RoomRun::RoomRun(TileEngine& engine, FlushSink sink, std::vector<RoomLaying> layings, QString roomBrush,
                 std::function<void()> beforeSquare)
    : engine_(engine),
      sink_(std::move(sink)),
      layings_(std::move(layings)),
      roomBrush_(std::move(roomBrush)),
      beforeSquare_(std::move(beforeSquare)) {
    // The matching endSwath and the clearing of roommakerTPB are in finish, which is reached
    // through layNext, so a run has to be driven until layNext gives false. The engine is held by
    // reference and must outlive the run.
    engine_.roommakerTPB = roomBrush_;
    engine_.rows().beginSwath();
}

void RoomRun::startLaying() {
    // The caller has checked next_ against the list. Both forced fields are assigned even when
    // empty, so that one laying's rotation or variants do not carry over to the next.
    const RoomLaying& l = layings_[next_++];
    engine_.ignoreWarnings = true;
    engine_.forcedTileRotate = l.forcedRotate;
    engine_.forcedTileRandom = l.forcedRandom;
    // Rule words keep the tileRandomMax already set, since it is taken from a tile's variants; a
    // name missing from the catalogue gets 1.
    if (!isRoomRuleWord(l.brush)) {
        const TileAbilities* tile = engine_.catalogue().find(l.brush);
        engine_.tileRandomMax = tile ? tile->variants() : 1;
    }
    engine_.brush().set(l.brush, TileKind::Area);
    // emplace destroys the finished swath and builds the next in its place. The corners are sorted
    // here because a rotated cover may give them in reverse.
    current_.emplace(engine_, sink_,
                     SwathRun::Options{.rect = sortedBounds(l.start, l.end),
                                       .room = true,
                                       .objectShift = l.objectShift,
                                       .beforeSquare = beforeSquare_});
}

bool RoomRun::layNext() {
    if (done_) return false;
    // Starting a laying and its first step happen in the same call. The end is noticed on the call
    // after the last step, so done() is still false until then; a room with no layings finishes on
    // the first call.
    if (!current_ || current_->done()) {
        if (next_ >= layings_.size()) {
            finish();
            return false;
        }
        startLaying();
    }
    current_->layNext();
    return true;
}

void RoomRun::finish() {
    // Set first, so that further layNext calls return at once and the swath is not ended twice.
    // The rest takes back what the constructor and startLaying put on the engine, and the brush
    // returns from the last laying's tile to the room itself.
    done_ = true;
    engine_.ignoreWarnings = false;
    engine_.forcedTileRotate.reset();
    engine_.forcedTileRandom.clear();
    engine_.rows().endSwath();
    engine_.brush().set(roomBrush_, TileKind::Area);
    engine_.roommakerTPB.clear();
}

}  // namespace vellane::tiles
