#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

// Lets an end-to-end test find the app's controls the way a screen reader does: by their
// accessible names. Listens on a local socket; each request is one line, each answer one line:
//   find <name>  -> "<x> <y>" (the centre of a visible control with that exact name, one that
//                   takes the focus when there is such, in screen coordinates) or "none"
//   count <name> -> how many visible controls have that exact name
//   names        -> every visible accessible name, separated by " | "
// The test then clicks and types with real X input (xdotool). Runs on the UI thread.
class AccessibleDriver final : public QObject
{
    Q_OBJECT
public:
    AccessibleDriver(const QString& socketPath, QObject* parent);

private:
    void onReadyRead(QLocalSocket* socket);
    QString answer(const QString& request) const;
    static QString nameOf(QWidget* widget);
    QLocalServer* server_;
};
