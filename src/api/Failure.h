#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace tarnvale::api {

// What a screen shows of any failure. Every holder and action turns what
// it caught into one of these, so each failure reaches the screen the same
// way: a service failure as its text form ("ApiException: … (Status: …)")
// with its message and status apart; anything else (a record that could
// not be read, say) in its own words.
struct Failure {
    QString text;
    QString message;
    std::optional<int> status;

    // How a screen words a failure.
    enum class Wording {
        textForm, // the text form: "ApiException: Server error (Status: 500)"
        // The message alone, with 403 as "Access denied for this branch" and
        // 404 as "Branch not found": for a screen of one branch's records.
        branchMessage,
    };

    bool operator==(const Failure &) const = default;

    // What a screen shows of this failure: the one place its words are chosen.
    QString shownText(Wording wording = Wording::textForm) const;

    static Failure of(const std::exception &error);
    // For a catch (...): the current exception, or an unknown one.
    static Failure ofCurrent();
};

} // namespace tarnvale::api
