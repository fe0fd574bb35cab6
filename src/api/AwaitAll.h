#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tarnvale::api {

namespace detail {

template <typename T>
QCoro::Task<std::optional<T>> noteFailure(QCoro::Task<T> task, std::shared_ptr<std::exception_ptr> first)
{
    try {
        co_return co_await task;
    } catch (...) {
        if (!*first)
            *first = std::current_exception();
    }
    co_return std::nullopt;
}

} // namespace detail

// Waits for every task (they run together: a task starts when it is
// made) and gives their results in the order given. When any failed, it
// throws, once all have finished, the failure that happened first.
template <typename T> QCoro::Task<std::vector<T>> awaitAll(std::vector<QCoro::Task<T>> tasks)
{
    auto first = std::make_shared<std::exception_ptr>();
    std::vector<QCoro::Task<std::optional<T>>> watched;
    watched.reserve(tasks.size());
    for (QCoro::Task<T> &task : tasks)
        watched.push_back(detail::noteFailure(std::move(task), first));
    std::vector<T> results;
    results.reserve(watched.size());
    for (QCoro::Task<std::optional<T>> &w : watched) {
        std::optional<T> result = co_await w;
        if (result)
            results.push_back(std::move(*result));
    }
    if (*first)
        std::rethrow_exception(*first);
    co_return results;
}

} // namespace tarnvale::api
