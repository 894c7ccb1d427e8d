#pragma once

#include <QObject>

// The non-template part of every state holder: the change signal pages subscribe to.
class CubitBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool isClosed() const { return closed_; }
    // After close, nothing is emitted any more. A holder that owns subscriptions or timers ends
    // them first, then calls this.
    virtual void close();

signals:
    void stateChanged();

protected:
    bool closed_ = false;
};

// A state holder: keeps the current immutable state record and emits a new one only while open
// and only when it differs from the last. Lives on the UI thread; depends on QtCore only.
template <typename State> class Cubit : public CubitBase
{
public:
    explicit Cubit(State initial, QObject* parent = nullptr) : CubitBase(parent), state_(std::move(initial)) {}

    const State& state() const { return state_; }

protected:
    // Late results that arrive after the page closed are dropped silently.
    void safeEmit(State next)
    {
        if (closed_ || next == state_)
            return;
        state_ = std::move(next);
        emit stateChanged();
    }

private:
    State state_;
};
