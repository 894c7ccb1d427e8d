#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

// Preloaded into the program under measurement: once the first widget of a shown window has been
// painted and the frame handed to the window system, writes the CLOCK_MONOTONIC time in
// nanoseconds to TAVRICK_FIRST_PAINT_FILE.
namespace
{

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class FirstPaintProbe final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window()->isVisible()) {
            qApp->removeEventFilter(this);
            // The frame is flushed when the paint pass that holds this event ends.
            QTimer::singleShot(0, qApp, [] {
                QFile file(qEnvironmentVariable("TAVRICK_FIRST_PAINT_FILE"));
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray::number(monotonicNanoseconds()));
            });
        }
        return false;
    }
};

void installProbe()
{
    qApp->installEventFilter(new FirstPaintProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
