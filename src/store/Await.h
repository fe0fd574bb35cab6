#pragma once

#include <QEventLoop>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace tarnvale {

// Runs a task to its end in a nested event loop and gives back its result,
// rethrowing what it threw (QCoro::waitFor would wait forever on a task
// that throws). For start-up and tests; screens never block.
template <typename T> T awaitBlocking(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = run();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// co_await nextEmission(sender, &Sender::signal) resumes the awaiting
// coroutine once, on the event loop's next turn after `sender` next emits
// `signal`. (A queued connection to the signal would post one call per
// emission, and the second of a burst would reach a waiter that has already
// gone on.) A sender that goes first leaves it waiting.
template <typename Sender, typename Signal> class NextEmission {
public:
    NextEmission(Sender *sender, Signal signal) : m_sender(sender), m_signal(signal) { }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(m_sender, m_signal, m_sender, [sender = m_sender, connection, waiter] {
            QObject::disconnect(*connection);
            QMetaObject::invokeMethod(sender, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept { }

private:
    Sender *m_sender;
    Signal m_signal;
};

template <typename Sender, typename Signal> NextEmission<Sender, Signal> nextEmission(Sender *sender, Signal signal)
{
    return {sender, signal};
}

} // namespace tarnvale
