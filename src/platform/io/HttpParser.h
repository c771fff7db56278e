#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace vellane::io {

// Reads an HTTP/1.1 response as its bytes arrive: the status line and
// headers, then a body framed by Content-Length, by chunks, or by the end of
// the connection. Interim 1xx responses are skipped.
class ResponseParser {
public:
    struct Step {
        bool statusNow = false;  // the status became known with these bytes
        // Body bytes that these bytes brought, one piece per chunk of a
        // chunked body (a chunk is handed over once it is whole), else one
        // piece per read.
        std::vector<QByteArray> pieces;
        bool complete = false;
        std::optional<QString> error;
    };

    Step feed(const QByteArray& bytes);
    // The connection closed: completes a body framed by the close.
    Step close();

    int status() const { return status_; }

private:
    enum class Stage { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Done };
    bool parseHead(const QByteArray& head, Step& step);
    void parseBody(Step& step);

    Stage stage_ = Stage::Head;
    QByteArray buffer_;
    int status_ = 0;
    qint64 remaining_ = 0;
    QByteArray chunk_;
};

}  // namespace vellane::io
