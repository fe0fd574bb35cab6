#pragma once

#include "Dialects.h"
#include "Http.h"
#include "Store.h"

#include <QObject>

#include <zlib.h>

#include <memory>

namespace tarnvale::service {

// A sales answer sent page by page as the connection drains: the next page
// of sales is read and written only once what was written before has mostly
// gone out. Each sale's text was spelled when it was stored, so a page is
// its texts joined. Memory stays flat whatever the window, other requests
// are answered in between, and the work stops as soon as the caller leaves.
// Compressed with gzip (the fastest level) when the caller accepts it.
class SalesStream : public QObject {
public:
    static constexpr int kPageRows = 2000;
    static constexpr qint64 kLowWater = 1024 * 1024; // bytes still to go out before the next page

    // Starts answering; the stream looks after itself from then on.
    static void start(Store &store, const Branch &branch, Window window, bool gzip,
                      QHttpServerResponder &responder);

    // Whether an Accept-Encoding header value takes gzip.
    static bool acceptsGzip(const QByteArray &acceptEncoding);

    ~SalesStream() override;

private:
    SalesStream(Store &store, const Branch &branch, Window window, bool gzip,
                QHttpServerResponder &responder);

    void pump();
    void send(std::string_view json, bool last);
    void writeChunk(const char *data, qint64 size);
    void stop(const char *why);

    Store &m_store;
    Branch m_branch;
    Spelling m_spelling;
    Window m_window;
    PendingAnswer m_pending;
    bool m_newestFirst;
    Store::SaleCursor m_cursor;
    JsonOut m_out;
    std::unique_ptr<z_stream> m_zip;
    QByteArray m_zipped;
    qint64 m_rows = 0;
    bool m_pumping = false;
    bool m_over = false;
};

} // namespace tarnvale::service
