// A web server for the end-to-end test of the update check: listens on
// 127.0.0.1:PORT (with PORT 0, on a free port) and answers every request with
// the content of FILE, read anew for each request. Prints "ready PORT" once it
// listens.
//
// manifest_server PORT FILE
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: manifest_server PORT FILE\n");
        return 2;
    }
    const quint16 port = quint16(QByteArray(argv[1]).toUShort());
    const QString file = QString::fromLocal8Bit(argv[2]);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "cannot listen on %u: %s\n", unsigned(port), qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, file] {
                socket->setProperty(
                    "request", QByteArray(socket->property("request").toByteArray() + socket->readAll()));
                if (!socket->property("request").toByteArray().contains("\r\n\r\n"))
                    return;
                QFile f(file);
                const QByteArray body = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
    std::printf("ready %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
