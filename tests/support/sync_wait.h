#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs `task` to its end on a local event loop and returns its value or rethrows its exception
// (QCoro::waitFor alone never returns when the task throws). Tests only.
template <typename T>
T syncWait(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<> inner, std::exception_ptr& out) -> QCoro::Task<> {
            try {
                co_await inner;
            } catch (...) {
                out = std::current_exception();
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor([](QCoro::Task<T> inner, std::optional<T>& result, std::exception_ptr& out) -> QCoro::Task<> {
            try {
                result.emplace(co_await inner);
            } catch (...) {
                out = std::current_exception();
            }
        }(std::move(task), value, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}
