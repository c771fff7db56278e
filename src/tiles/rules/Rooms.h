#pragma once

#include "tiles/rules/RowBook.h"
#include "tiles/rules/Swath.h"
#include "tiles/rules/TileEngine.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vellane::tiles {

enum class Parity { Odd, Even };

// One placement rule of a room template: one tile (or tool) over a
// sub-rectangle given in percentages of the room plus offsets.
struct RoomRule {
    std::vector<std::optional<QString>> options;               // one is picked; null lays nothing
    std::array<QString, 4> cover{"0%", "100%", "0%", "100%"};  // top, bottom, left, right
    int minW = 1, minH = 1;
    std::optional<std::array<int, 2>> maxWH;
    std::optional<Parity> oddAndEven;
    struct Shift {
        Parity when = Parity::Even;
        int units = 0;
    };
    std::optional<Shift> shiftTileX, shiftTileY;
    std::vector<std::vector<int>> forceRotate;  // per option
    std::vector<int> forceRandom;
    struct Repeat {
        int times = 0;               // laid again up to this many more times
        std::array<int, 4> steps{};  // top, bottom, left, right
        bool newOption = false;
    };
    std::optional<Repeat> repeatIt;
    std::array<int, 4> truncateRepeat{};  // top, bottom, left, right margins
};

struct RoomTemplate {
    QString name;
    QString filter;
    std::vector<RoomRule> rules;
};

// Reads the room table; gives the rooms in their order, or an error text.
struct RoomTable {
    std::vector<RoomTemplate> rooms;
    QString error;
    const RoomTemplate* find(const QString& name) const;
};
RoomTable parseRoomTable(const QByteArray& json);
// The templates built into the program (the resource of vellane_rooms).
RoomTable builtInRoomTable();

// The picture of a room as it lies on a map, drawn at build time from its
// own tiles: its path below the clip library's art ("rooms/inn-commons").
QString roomPicture(const QString& roomName);

// "P%+N": P percent of `extent`, as whole squares with halves up, plus N.
int coverPosition(const QString& text, int extent);

// The roommaker's rotation button: a quarter turn on, and the frame of the
// button that shows a rotation.
constexpr int nextRoomRotation(int rotation) {
    return (rotation + 90) % 360;
}
constexpr int roomRotationFrame(int rotation) {
    return rotation / 90 + 1;
}

// One rectangle of a room to lay with the swath machinery.
struct RoomLaying {
    int rule = 0;  // index into the template
    QString brush;
    MapPoint start, end;  // unsorted
    std::optional<int> forcedRotate;
    std::vector<int> forcedRandom;
    MapPoint objectShift{};
    bool freshPick = false;  // picked anew for this laying: its art wants preloading
};

// The picks of a template, one option index per rule.
std::vector<int> pickRoomOptions(const RoomTemplate& room, const RandomSource& random);

// Every laying of a room over the rectangle `room` (square centres) at a
// clockwise rotation of 0, 90, 180 or 270.
std::vector<RoomLaying> planRoom(const RoomTemplate& room, const std::vector<int>& picks, SquareBounds rect,
                                 int rotation, const RandomSource& random);

// Lays a whole room: every laying in turn as a swath rectangle, with the
// engine's room fields set for it.
class RoomRun {
public:
    RoomRun(TileEngine& engine, FlushSink sink, std::vector<RoomLaying> layings, QString roomBrush,
            std::function<void()> beforeSquare = {});
    bool layNext();  // false once the room is laid
    bool done() const { return done_; }

private:
    void startLaying();
    void finish();

    TileEngine& engine_;
    FlushSink sink_;
    std::vector<RoomLaying> layings_;
    QString roomBrush_;
    std::function<void()> beforeSquare_;
    std::size_t next_ = 0;
    std::optional<SwathRun> current_;
    bool done_ = false;
};

}  // namespace vellane::tiles
