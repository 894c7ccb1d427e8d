/*
 * Wraps the given child in a margin-free vertical layout and logs each pause and resume, at fine
 * level, from a lifecycle listener parented to this widget.
 */
#include "app/app_delegate.h"

#include "app/app_lifecycle_listener.h"
#include "services/generic/logger.h"

#include <QVBoxLayout>

AppDelegate::AppDelegate(QWidget* child, QWidget* parent) : QWidget(parent), lifecycle_(new AppLifecycleListener(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(lifecycle_, &AppLifecycleListener::paused, this, [] { Logger("App").fine(QStringLiteral("app paused")); });
    connect(lifecycle_, &AppLifecycleListener::resumed, this,
            [] { Logger("App").fine(QStringLiteral("app resumed")); });
}
