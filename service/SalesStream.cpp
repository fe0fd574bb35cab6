/*
 * Answers a sales request as a chunked JSON list, one page of stored sale texts at a time. start()
 * builds an object on the heap that sends the headers and the first page; from then on the
 * socket's bytesWritten signal calls pump(), which reads pages while little is waiting to go out.
 * Text passes from the store into m_out, through send(), which may compress it, to writeChunk(),
 * which frames it. m_cursor carries the position between pages; m_over marks the end, after which
 * the object deletes itself.
 */
#include "SalesStream.h"

#include <QTimer>

namespace tarnvale::service {

bool SalesStream::acceptsGzip(const QByteArray &acceptEncoding)
{
    for (const QByteArray &item : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        const QByteArray coding = parts.front().trimmed().toLower();
        if (coding != "gzip" && coding != "x-gzip")
            continue;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            // A weight of zero refuses the coding: "gzip;q=0" gives false, "br, gzip;q=0.5" gives
            // true. A weight that is no number reads as 0 and refuses too.
            if (parameter.startsWith("q=") && parameter.mid(2).toDouble() <= 0)
                return false;
        }
        return true;
    }
    return false;
}

void SalesStream::start(Store &store, const Branch &branch, Window window, bool gzip,
                        QHttpServerResponder &responder)
{
    auto *stream = new SalesStream(store, branch, window, gzip, responder);
    stream->pump();
}

// m_spelling is built from the m_branch member, not the parameter, since later pages are sent
// after the caller has returned.
SalesStream::SalesStream(Store &store, const Branch &branch, Window window, bool gzip,
                         QHttpServerResponder &responder)
    : m_store(store),
      m_branch(branch),
      m_spelling(m_branch),
      m_window(window),
      m_pending(std::move(responder)),
      m_newestFirst(branch.dialect != Dialect::Legacy), // the legacy till lists oldest first
      m_cursor(Store::firstCursor(window, m_newestFirst))
{
    if (gzip) {
        // make_unique zeroes the struct, which leaves zlib its default allocators. If the set-up
        // fails, m_zip is dropped and the answer goes out plain.
        m_zip = std::make_unique<z_stream>();
        // 15 + 16: a gzip wrapper; the fastest level, for the time to the last byte.
        if (deflateInit2(m_zip.get(), Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            m_zip.reset();
    }
    QHttpServerResponder &r = m_pending.responder();
    r.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    r.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    r.writeHeader(QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked"));
    r.writeHeader(QByteArrayLiteral("Vary"), QByteArrayLiteral("Accept-Encoding"));
    if (m_zip)
        r.writeHeader(QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip"));
    if (QTcpSocket *socket = m_pending.socket()) {
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { stop("the caller left"); });
        connect(socket, &QObject::destroyed, this, [this] { stop("the caller left"); });
    }
    m_spelling.beginList(m_out, ListKind::Sales);
}

SalesStream::~SalesStream()
{
    if (m_zip)
        deflateEnd(m_zip.get());
}

void SalesStream::stop(const char *why)
{
    if (m_over)
        return;
    m_over = true;
    qInfo("tarnvale-service: sales answer for %s stopped after %lld rows: %s", qPrintable(m_branch.id),
          (long long)m_rows, why);
    // Deferred, as stop() is called from socket signals and from inside pump(), which still
    // touches members afterwards.
    deleteLater();
}

void SalesStream::pump()
{
    if (m_pumping || m_over)
        return;
    // Writing or aborting may make the socket signal and call pump() again; the flag turns such
    // nested calls away.
    m_pumping = true;
    try {
        while (!m_over) {
            if (m_pending.callerGone()) {
                stop("the caller left");
                break;
            }
            if (m_pending.socket()->bytesToWrite() >= kLowWater)
                break; // the next page when this has gone out
            const int given = m_store.salesPage(m_branch.id, m_window, m_newestFirst, m_cursor, kPageRows,
                                                [this](const SaleText &sale) { m_out.raw(sale.json); });
            m_rows += given;
            // A short page ends the list: 4500 sales go out as 2000, 2000 and 500, while exactly
            // 4000 need a third, empty page to show the end.
            const bool last = given < kPageRows;
            if (last)
                m_spelling.endList(m_out, ListKind::Sales);
            send(m_out.text(), last);
            m_out.clearText();
            if (last) {
                writeChunk(nullptr, 0); // the end of the chunked body
                m_over = true;
                deleteLater();
            }
        }
    } catch (const std::exception &e) {
        // Too late for an error status: cut the answer short so that the
        // caller sees a failed transfer, never a shorter list.
        qWarning("tarnvale-service: %s", e.what());
        if (QTcpSocket *socket = m_pending.socket())
            socket->abort();
        stop("the service failed");
    }
    m_pumping = false;
}

void SalesStream::send(std::string_view json, bool last)
{
    if (!m_zip) {
        writeChunk(json.data(), qint64(json.size()));
        return;
    }
    z_stream &z = *m_zip;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(json.data()));
    z.avail_in = uInt(json.size());
    char buffer[64 * 1024];
    // A full buffer means more output may be waiting: 150 KB of output takes three rounds of 64,
    // 64 and 22 KB.
    do {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        m_zipped.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
    // Whole chunks of a useful size; the rest waits for the next page.
    if (last || m_zipped.size() >= 16 * 1024) {
        writeChunk(m_zipped.constData(), m_zipped.size());
        m_zipped.clear();
    }
}

void SalesStream::writeChunk(const char *data, qint64 size)
{
    if (size == 0 && data != nullptr)
        return; // an empty piece would end the body
    QHttpServerResponder &r = m_pending.responder();
    // The size is in hexadecimal: 16384 bytes are headed "4000". A null pointer with size 0 yields
    // the closing "0" chunk.
    const QByteArray head = QByteArray::number(size, 16) + "\r\n";
    r.writeBody(head.constData(), head.size());
    if (size > 0)
        r.writeBody(data, size);
    r.writeBody("\r\n", 2);
}

} // namespace tarnvale::service
