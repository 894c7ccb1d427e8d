/*
 * Runs a local-socket server inside the app that answers one-line requests about its widgets
 * through the Qt accessibility layer, so an outside test can find, count and inspect controls by
 * their accessible names. Requests go to AccessibleQueries::answer first, and only the ones it
 * declines are handled here. The constructor installs recordAlerts as the accessibility update
 * handler before calling AccessibleQueries::startRecording. That order puts recordValues in front,
 * so events run through recordValues, then recordAlerts, then the platform's own handler.
 */
#include "accessible_driver.h"

#include "accessible_queries.h"
#include "support/accessible_summary.h"

#include <QAccessible>
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <QWidget>

namespace
{

// Alert names are appended for the life of the process, and the shown code never clears them.
QStringList announcedAlerts;
// Holds the handler that was installed before recordAlerts, so the platform still receives every
// event.
QAccessible::UpdateHandler platformHandler = nullptr;

void recordAlerts(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Alert && event->accessibleInterface())
        announcedAlerts << event->accessibleInterface()->text(QAccessible::Name);
    if (platformHandler)
        platformHandler(event);
}

} // namespace

AccessibleDriver::AccessibleDriver(const QString& socketPath, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this))
{
    platformHandler = QAccessible::installUpdateHandler(&recordAlerts);
    AccessibleQueries::startRecording();
    // Removes any socket file left behind by an earlier run, which would otherwise make listen
    // fail.
    QLocalServer::removeServer(socketPath);
    // A failed listen only logs a warning; the driver stays alive but no test can reach it.
    if (!server_->listen(socketPath))
        qWarning("accessible driver: cannot listen on %s", qPrintable(socketPath));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting clients, so the loop takes them
        // all.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void AccessibleDriver::onReadyRead(QLocalSocket* socket)
{
    // Only complete lines are answered; a partial line stays buffered until the next readyRead.
    // Each request gets exactly one reply line.
    while (socket->canReadLine()) {
        const QString request = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write(answer(request).toUtf8() + '\n');
    }
    socket->flush();
}

QString AccessibleDriver::nameOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // Widgets without an accessible interface count as unnamed.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QString AccessibleDriver::focus()
{
    QWidget* window = QApplication::activeWindow();
    QAccessibleInterface* node = window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    // Down the tree the way a screen reader asks for the focus.
    for (QAccessibleInterface* child = node ? node->focusChild() : nullptr; child && child != node;
         child = child->focusChild()) {
        node = child;
        if (node->object() == QApplication::focusWidget())
            break;
    }
    // "none" means either nothing has focus or the accessibility tree never led to the focus
    // widget.
    if (!node || !QApplication::focusWidget() || node->object() != QApplication::focusWidget())
        return QStringLiteral("none");
    if (!isListedUnderItsWindow(node) || node->state().invisible)
        return QStringLiteral("detached|") + node->text(QAccessible::Name);
    return accessibleSummary(node);
}

QString AccessibleDriver::answer(const QString& request) const
{
    // AccessibleQueries is asked first, so its requests take precedence over the ones below.
    if (const auto reply = AccessibleQueries::answer(request))
        return *reply;
    if (request == QLatin1String("focus"))
        return focus();
    if (request == QLatin1String("alerts"))
        return announcedAlerts.join(QStringLiteral(" | "));
    if (request == QLatin1String("focus-shown"))
        return focusShown();
    const bool listing = request == QLatin1String("names");
    const bool counting = request.startsWith(QLatin1String("count "));
    // "find " and "count " are 5 and 6 characters long, so "count Save" gives wanted "Save".
    // Because the request was trimmed, "find " arrives as "find" and gets the error reply.
    const QString wanted = request.startsWith(QLatin1String("find ")) ? request.mid(5)
                           : counting                                 ? request.mid(6)
                                                                      : QString();
    if (!listing && wanted.isEmpty())
        return QStringLiteral("error unknown request");
    QStringList names;
    QWidget* found = nullptr;
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        // Hidden widgets and widgets in hidden or minimized windows are skipped, just as a user
        // could not see them.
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
    // The centre is mapped to the screen. A widget at global (100,50) with size 80x20 has
    // rect().center() of (39,9), so the reply is "139 59".
    const QPoint centre = found->mapToGlobal(found->rect().center());
    return QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y());
}

QString AccessibleDriver::focusShown()
{
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* node = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!node)
        return QStringLiteral("none");
    // What the ancestors up to the window leave of it: views cut what they scrolled away.
    const QRect whole = node->rect();
    // Intersects the control's rectangle with each ancestor's rectangle. For example, whole 10,400
    // 200x30 inside a view of 0,0 300x410 leaves 10,400 200x10, so the reply is "cut 10,400 200x30
    // shows 10,400 200x10".
    QRect shown = whole;
    for (QAccessibleInterface* around = node->parent(); around; around = around->parent()) {
        shown &= around->rect();
        // The walk stops at the window, so interfaces above it do not trim the result.
        if (around->object() == focus->window())
            break;
    }
    if (shown == whole)
        return QStringLiteral("whole");
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("cut %1 shows %2").arg(text(whole), text(shown));
}
