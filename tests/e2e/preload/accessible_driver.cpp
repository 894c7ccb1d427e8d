#include "accessible_driver.h"

#include <QAccessible>
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <QWidget>

AccessibleDriver::AccessibleDriver(const QString& socketPath, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this))
{
    QLocalServer::removeServer(socketPath);
    if (!server_->listen(socketPath))
        qWarning("accessible driver: cannot listen on %s", qPrintable(socketPath));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void AccessibleDriver::onReadyRead(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QString request = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write(answer(request).toUtf8() + '\n');
    }
    socket->flush();
}

QString AccessibleDriver::nameOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QString AccessibleDriver::answer(const QString& request) const
{
    const bool listing = request == QLatin1String("names");
    const bool counting = request.startsWith(QLatin1String("count "));
    const QString wanted = request.startsWith(QLatin1String("find ")) ? request.mid(5)
                           : counting                                 ? request.mid(6)
                                                                      : QString();
    if (!listing && wanted.isEmpty())
        return QStringLiteral("error unknown request");
    QStringList names;
    QWidget* found = nullptr;
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible() || !widget->window()->isVisible() || widget->window()->isMinimized())
            continue;
        const QString name = nameOf(widget);
        if (name.isEmpty())
            continue;
        if (listing) {
            names << name;
        } else if (counting) {
            count += name == wanted ? 1 : 0;
        } else if (name == wanted &&
                   (!found || (found->focusPolicy() == Qt::NoFocus && widget->focusPolicy() != Qt::NoFocus))) {
            // A field's label often carries the field's name: the control that takes input wins.
            found = widget;
        }
    }
    if (listing)
        return names.join(QStringLiteral(" | "));
    if (counting)
        return QString::number(count);
    if (!found)
        return QStringLiteral("none");
    const QPoint centre = found->mapToGlobal(found->rect().center());
    return QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y());
}
