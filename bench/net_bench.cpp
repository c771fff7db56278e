// The application's HTTP client against the real service: how many
// connections 100 requests in a row open through nginx with TLS, set up as
// the README says, and how much longer a small request takes through it than
// straight over plain loopback. The certificate is made for the run and
// trusted for it alone.

#include "Bench.h"
#include "net/RestClient.h"
#include "platform/io/Http.h"
#include "support/RealService.h"
#include "support/TlsProxy.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <algorithm>

using namespace vellane;

namespace {

using bench::percentile;

constexpr int kInARow = 100;
constexpr int kSamples = 400;
constexpr int kWarmUp = 20;

// One small GET through the REST client, waited for on the event loop;
// its time in milliseconds, or a negative number when it failed.
double timedGet(net::RestClient& rest) {
    QEventLoop loop;
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    rest.restAPI({.page = "rateUs",
                  .success =
                      [&](const net::RestReply& reply) {
                          status = reply.status;
                          loop.quit();
                      },
                  .loadingOverlay = false,
                  .retries = 0});
    if (status == 0) loop.exec();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return status == 200 ? ms : -1;
}

class TrustedFor {
public:
    explicit TrustedFor(const QString& certificate) : old_(qgetenv("SSL_CERT_FILE")) {
        qputenv("SSL_CERT_FILE", certificate.toUtf8());
    }
    ~TrustedFor() {
        if (old_.isEmpty()) {
            qunsetenv("SSL_CERT_FILE");
        } else {
            qputenv("SSL_CERT_FILE", old_);
        }
    }

private:
    QByteArray old_;
};

int netBench(const bench::Report& report) {
    vellane::testing::RealService service;
    if (!service.ready()) {
        std::cerr << "net: the service did not start\n";
        return 1;
    }
    vellane::testing::TlsProxy proxy(service.port());
    if (!proxy.ready()) {
        std::cerr << "net: nginx did not start (is it installed?)\n";
        return 1;
    }
    const TrustedFor trusted(proxy.certificate());

    io::HttpClient http;
    net::RestClient plain({.apiBase = service.apiBase(), .http = &http, .scheduler = &io::realTime()});
    net::RestClient tls({.apiBase = proxy.base() + "api/", .http = &http, .scheduler = &io::realTime()});

    const std::size_t before = proxy.log().size();
    for (int i = 0; i < kInARow; ++i) {
        if (timedGet(tls) < 0) {
            std::cerr << "net: a request through nginx failed\n";
            return 1;
        }
    }
    const auto logged = proxy.log();
    report.put("connections", static_cast<double>(proxy.connectionsSince(before)));
    report.put("http2", logged.empty() ? 0.0 : logged.back().protocol == "HTTP/2.0" ? 1.0 : 0.0);

    // Alternating, so that a change of the machine's load moves both.
    std::vector<double> overTls, overLoopback, overNewTls;
    for (int i = 0; i < kWarmUp + kSamples; ++i) {
        const double a = timedGet(plain);
        const double b = timedGet(tls);
        if (a < 0 || b < 0) return 1;
        if (i < kWarmUp) continue;
        overLoopback.push_back(a);
        overTls.push_back(b);
    }
    // What every request cost when each opened its own connection, with a
    // handshake of its own.
    for (int i = 0; i < kWarmUp + kSamples / 4; ++i) {
        io::HttpClient fresh;
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        auto call = fresh.send({.url = proxy.base() + "api/rateUs"},
                               {.finished =
                                    [&](int status, const QByteArray&) {
                                        ok = status == 200;
                                        loop.quit();
                                    },
                                .failed = [&](const io::HttpFailure&) { loop.quit(); }});
        loop.exec();
        if (!ok) return 1;
        if (i >= kWarmUp) overNewTls.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    const double loopbackP95 = percentile(overLoopback, 0.95);
    report.put("loopback_p95_ms", loopbackP95);
    report.put("tls_p95_ms", percentile(overTls, 0.95));
    report.put("tls_ratio", percentile(overTls, 0.95) / loopbackP95);
    report.put("new_tls_p95_ms", percentile(overNewTls, 0.95));
    report.put("new_tls_ratio", percentile(overNewTls, 0.95) / loopbackP95);
    return 0;
}

const bench::Register reg("net",
                          "100 requests in a row through nginx with TLS: connections; a small request "
                          "through it against plain loopback",
                          netBench);

}  // namespace
