// Listeners on 127.0.0.1 for the pane's tests: a small HTTP responder that serves the pages a test
// gives it and records every request it receives, and a UDP socket that counts datagrams.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace vdtest {

// Answers one request per connection. Incoming bytes are buffered per socket until a blank line
// ends the headers, the path is taken from the request line, and every reply closes the
// connection. A request body is never waited for.
class LocalHttpServer : public QObject {
public:
    LocalHttpServer() {
        // Port 0 lets the system choose a free port, which port() and url() then read back. If
        // listening fails, isListening() returns false.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so this loop takes them until
            // none are left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { onReadyRead(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    // Serves `body` at `path` (other paths get 404).
    void serve(const QString& path, const QByteArray& body,
               const QByteArray& type = "text/html; charset=utf-8") {
        pages_.insert(path, {body, type});
    }

    // The paths of the requests received, in order.
    QStringList requests() const { return requests_; }
    bool wasAsked(const QString& path) const { return requests_.contains(path); }
    // Every byte received, on any connection.
    QByteArray received() const { return received_; }
    int connections() const { return connections_; }

private:
    struct Page {
        QByteArray body;
        QByteArray type;
    };

    void onReadyRead(QTcpSocket* socket) {
        const QByteArray data = socket->readAll();
        // Each chunk is appended before any parsing, so received() also holds the bytes of
        // requests that never finished.
        received_ += data;
        QByteArray& buffer = buffers_[socket];
        buffer += data;
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // The headers are not complete yet; later chunks will be appended to this buffer.
        if (end < 0)
            return;
        // "GET /x HTTP/1.1" splits on spaces into path "/x". A request line with no second field
        // records an empty path, which gets 404 unless a page was served at the empty path.
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.remove(socket);
        const QString path =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        requests_.append(path);
        const auto it = pages_.constFind(path);
        QByteArray reply;
        if (it == pages_.constEnd()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            // Content-Length comes from the stored body. no-store keeps a client from reusing a
            // cached page when a later request asks for the same path.
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + it->type +
                    "\r\nCache-Control: no-store\r\nContent-Length: " +
                    QByteArray::number(it->body.size()) + "\r\nConnection: close\r\n\r\n" +
                    it->body;
        }
        socket->write(reply);
        // Qt writes out any pending data before the socket closes, so the reply is sent in full.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QString, Page> pages_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QStringList requests_;
    QByteArray received_;
    int connections_ = 0;
};

class LocalUdpListener : public QObject {
public:
    LocalUdpListener() {
        socket_.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            // One readyRead can cover several datagrams, so all pending ones are read and counted
            // here.
            while (socket_.hasPendingDatagrams()) {
                socket_.receiveDatagram();
                ++datagrams_;
            }
        });
    }
    // Returns false when the bind in the constructor failed.
    bool isBound() const { return socket_.state() == QAbstractSocket::BoundState; }
    quint16 port() const { return socket_.localPort(); }
    int datagrams() const { return datagrams_; }

private:
    QUdpSocket socket_;
    int datagrams_ = 0;
};

} // namespace vdtest
