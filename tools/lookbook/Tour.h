#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>

namespace vellane::testing {
class WholeApp;
}
class LocalService;

// One walk through the application as a newcomer takes it: the title page,
// a new account with the longest name that may be typed, every page of the
// right bar with its first visit's tutorial, a map and its bars, a roll, the
// lock and the loading overlay, each dialog on the way. Every stop is saved
// as a screenshot in `dir`, numbered in the order of the walk. A stop that
// cannot be reached is named in `missed` and the walk goes on.
class Tour {
public:
    Tour(vellane::testing::WholeApp& app, LocalService& service, QString dir, bool readable);

    void walk();
    // How a screenshot is taken; the stage's own picture unless set.
    std::function<QImage()> grab;
    const QStringList& missed() const { return missed_; }

private:
    void outside();
    void newAccount();
    void readableFace();
    void optionSheets();
    void rightBarPages();
    void storyTools();
    void maps();
    void dice();
    void waits();

    // Where the walk stands: a picture of the whole window.
    void shot(const QString& what);
    // The page reached by the last tap: its tutorial, if one shows, then the page.
    void page(const QString& what);
    // A dialog, when one shows, taken away after its picture.
    bool dialog(const QString& what, bool confirm = true);
    bool tap(std::string_view name);
    bool take(std::string_view icon, const QString& what);
    void type(std::string_view box, const QString& text);
    void back();
    bool visible(std::string_view name);
    bool waitFor(const std::function<bool()>& condition, double ms = 8000);
    void miss(const QString& what);

    vellane::testing::WholeApp& app_;
    LocalService& service_;
    QString dir_;
    bool readable_;
    int count_ = 0;
    QStringList missed_;
};
