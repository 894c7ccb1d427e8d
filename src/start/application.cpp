/*
 * Sets up the Qt application object before any window exists: its names, its quit behaviour and
 * the accessibility hooks. It also catches exceptions at the event-dispatch boundary.
 */
#include "start/application.h"

#include "features/common/ui/generic/kit_accessibility.h"
#include "services/generic/crash/error_hooks.h"
#include "start/build_settings.h"

#include <QMetaEnum>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The names must be set before anything asks QStandardPaths for app directories, which are
    // derived from them.
    setIdentity();
    setQuitOnLastWindowClosed(true);
    // Before any window: Qt keeps the accessible side of an object it was first asked for.
    KitAccessibility::install();
}

void Application::setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrick Sync"));
    QCoreApplication::setApplicationVersion(BuildSettings::appVersion());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Gives context such as "QPushButton handling event 2" (2 being a mouse press); returning
        // false reports the event as unhandled.
        const QString context = QStringLiteral("%1 handling event %2")
                                    .arg(QString::fromLatin1(receiver->metaObject()->className()))
                                    .arg(static_cast<int>(event->type()));
        ErrorHooks::handleFrameworkError(std::current_exception(), context);
        return false;
    }
}
