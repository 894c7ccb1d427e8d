#include <QCoreApplication>
#include <QLocalSocket>
#include <QStringList>

#include <cstdio>

// Sends one request to the app's accessible-name driver and prints the answer:
// driver_client <socket> <request words...>. Exits 1 when the app cannot be reached.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: driver_client <socket> <request...>\n");
        return 2;
    }
    QLocalSocket socket;
    socket.connectToServer(args[1]);
    if (!socket.waitForConnected(2000))
        return 1;
    socket.write(args.mid(2).join(QLatin1Char(' ')).toUtf8() + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000))
            return 1;
    }
    std::fputs(socket.readLine().constData(), stdout);
    return 0;
}
