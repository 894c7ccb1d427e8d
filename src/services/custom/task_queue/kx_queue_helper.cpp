/*
 * Builds the tag KXQueue::add gives a task added without one: six random digits, then the clock in
 * milliseconds.
 */
#include "services/custom/task_queue/kx_queue_helper.h"

#include <QDateTime>
#include <QRandomGenerator>

QString KXQueueHelper::getUniqueId()
{
    QString id;
    id.reserve(19);
    for (int i = 0; i < 6; ++i)
        id += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return id + QString::number(QDateTime::currentMSecsSinceEpoch());
}
