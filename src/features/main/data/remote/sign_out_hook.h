#pragma once

#include <QCoro/QCoroTask>

// Ends the signed-in state locally (the sign-out use case). The token-refresh interceptor runs it
// when a renewal fails. UI thread.
class SignOutHook
{
public:
    virtual ~SignOutHook() = default;
    virtual QCoro::Task<> call() = 0;
};
