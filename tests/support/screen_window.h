/*
 * Test fixture that shows one screen widget inside a themed window over ScreenServices, with two
 * athletes already saved in the local store, plus shared fixture dates, athletes and uploads.
 * show() adds a widget to the window's layout and processes events so it is laid out. The query
 * helpers walk the window's child widgets and consider only those visible to the window, to
 * collect texts, find buttons by accessible name, follow the Tab order and describe controls as
 * screen readers meet them.
 */
#pragma once

#include "app/app_theme_data.h"
#include "features/main/models/athlete.h"
#include "features/main/models/upload.h"
#include "support/accessible_summary.h"
#include "support/screen_services.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ScreenFixtures
{

inline const QDateTime march5 = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
inline const Athlete anna{"a1", "anna@example.com", "Anna", "Lindqvist", {}};
inline const Athlete bo{"a2", "bo@example.com", "Bo", "Berg", {}};

// Builds an upload for anna, timed at march5, whose file name is the id plus .asi; only the id and
// the status vary.
inline Upload upload(const char* id, UploadStatus status)
{
    return {QString::fromUtf8(id),
            QStringLiteral("SENSOR1"),
            anna.id,
            QString::fromUtf8(id) + QStringLiteral(".asi"),
            march5,
            status,
            anna};
}

} // namespace ScreenFixtures

// A themed window holding one screen over the screen services.
class Screens : public testing::Test
{
protected:
    Screens()
    {
        window.resize(700, 900);
        AppThemeData::apply(window, AppTheme::initial());
        layout = new QVBoxLayout(&window);
        // Saved before any screen is shown, so screens start with both athletes.
        services.store().saveAthletes({ScreenFixtures::anna, ScreenFixtures::bo});
    }
    template <typename W> W* show(W* widget)
    {
        layout->addWidget(widget);
        window.show();
        // Processing events lets the widget be laid out and shown before the test queries it.
        QApplication::processEvents();
        return widget;
    }
    // The visible texts of labels and buttons, in creation order.
    QStringList visibleTexts() const
    {
        QStringList texts;
        // findChildren lists widgets in creation order, so the texts follow that order; hidden
        // widgets and empty texts are left out.
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&window))
                continue;
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
                texts << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
                texts << button->text();
        }
        return texts;
    }
    QAbstractButton* button(const QString& name) const
    {
        // Returns the first visible button with that accessible name, or null when none matches.
        for (auto* b : window.findChildren<QAbstractButton*>()) {
            if (b->accessibleName() == name && b->isVisibleTo(&window))
                return b;
        }
        return nullptr;
    }
    // The accessible names of the controls Tab visits, starting at `first`, once round.
    QStringList tabOrderFrom(QWidget* first)
    {
        window.activateWindow();
        // Focus and Tab need an active window; if it never becomes active, the expectation fails
        // and the walk still runs.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::TabFocusReason);
        QStringList names;
        // Stops after 40 steps, when no widget has focus, or when focus returns to `first`; a
        // control without an accessible name is listed by its class name.
        for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (!names.isEmpty() && focused == first)
                break;
            names << (focused->accessibleName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                          : focused->accessibleName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return names;
    }
    // How screen readers meet the shown control that they know by `name` (accessibleSummary).
    QString accessibleNamed(const QString& name) const
    {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
            // Only visible controls that accept Tab focus are matched, by the name their
            // accessible interface reports rather than by the widget's accessibleName.
            if (w->isVisibleTo(&window) && (w->focusPolicy() & Qt::TabFocus) && node &&
                node->text(QAccessible::Name) == name)
                return accessibleSummary(node);
        }
        return QStringLiteral("no control named ") + name;
    }
    // Every control the keyboard can reach has a name for screen readers and tests.
    void expectEveryControlNamed() const
    {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&window) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled())
                continue;
            // Scroll areas are exempt from the check even when they accept Tab focus.
            if (qobject_cast<QAbstractScrollArea*>(w))
                continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }

    ScreenServices services;
    QWidget window;
    QVBoxLayout* layout;
};
