#pragma once

// Where the application would send the user's browser: a handler of the
// desktop's URLs that keeps them (QDesktopServices::setUrlHandler).

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace vellane::testing {

class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

}  // namespace vellane::testing
