#pragma once

#include <QString>

// The exclusive lock file of an open box, taken without waiting. Released (and the file deleted)
// on release() or destruction.
class BoxLock final
{
public:
    // Throws BoxError when the file cannot be opened or another holder has the lock.
    explicit BoxLock(QString path);
    ~BoxLock();
    BoxLock(const BoxLock&) = delete;
    BoxLock& operator=(const BoxLock&) = delete;

    void release();

private:
    QString path_;
    int fd_ = -1;
};
