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
//   focus        -> the control with the keyboard focus, found from the active window through the
//                   accessibility tree as a screen reader finds it, as accessibleSummary writes it
//                   ("<role>|<name>|<value>|<states>"), or "none"; "detached|<name>" when the
//                   tree does not list it under its window or holds it invisible
//   focus-shown  -> "whole" when the control with the keyboard focus lies whole inside the
//                   rectangles of its ancestors in the tree up to its window, so no view and not
//                   the window cuts it; else "cut <x>,<y> <w>x<h> shows <x>,<y> <w>x<h>" (its
//                   rectangle and what of it shows, in screen coordinates), or "none"
//   alerts       -> the names of the alerts announced so far, separated by " | " (while a screen
//                   reader is on: e2e_screen_reader_on; the driver takes the announcements)
//   and the questions of AccessibleQueries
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
    static QString focus();
    static QString focusShown();
    QLocalServer* server_;
};
