#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <variant>
#include <vector>

// Lays pictures of clips out on contact sheets: rows of cards on dark wood,
// one section for each clip file, as many sheets as they fill.
class ContactSheets {
public:
    struct Card {
        QString title;     // the class name, on its first frame
        QString subtitle;  // the frame
        QImage image;      // at twice the size it shows
    };

    explicit ContactSheets(QString dir);

    void section(const QString& heading);
    void add(const Card& card);
    // Writes what is left; returns the number of sheets written, or -1 when one could not be.
    int finish();

private:
    struct Heading {
        QString text;
    };
    using Item = std::variant<Heading, Card>;
    struct Placed {
        Item item;
        QPoint at;
    };

    void newRow();
    void placeHeading(const QString& text);
    void flush();
    void paint(class QPainter& p, const Placed& placed) const;

    QString dir_;
    QString section_;
    std::vector<Placed> placed_;
    // The next card's place and the height of the row it joins.
    int x_, y_, rowHeight_ = 0;
    int sheets_ = 0;
    bool failed_ = false;
};
