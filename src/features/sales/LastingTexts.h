#pragma once

#include <QString>

#include <string_view>

namespace tarnvale::sales {

// Texts kept for the life of the program, as literals are: a copy of one
// shares its characters without counting references, which matters when a
// hundred thousand sales each hold the same few labels (branch, cashier,
// statuses, product names). Up to a budget of memory is kept; past it,
// a text is made anew each time it is asked for. Thread-safe. The texts of
// a set must not outlive it: the shared set lasts to the end.
//
// A kept text is not writable in place, so QString::utf16() makes the copy
// it is held in a writable one: read shared records through constData() or
// a QStringView, never utf16(), which would write to a record that other
// threads may be reading.
class LastingTexts {
public:
    // The one set of the program. It is never destroyed, since its texts may
    // be held anywhere until the very end.
    static LastingTexts &shared();

    // `budget`: the bytes the kept texts may take, with their bookkeeping.
    explicit LastingTexts(qsizetype budget);
    ~LastingTexts();
    LastingTexts(const LastingTexts &) = delete;
    LastingTexts &operator=(const LastingTexts &) = delete;

    // The text of `utf8`: a lasting one while the budget allows.
    QString get(std::string_view utf8);
    // The lasting text of `utf8`, at an address that stays until the set
    // ends; nothing once the budget is spent.
    const QString *keep(std::string_view utf8);

    // Whether `text` is one of the kept ones (it then counts no references).
    static bool isLasting(const QString &text) { return !text.isNull() && !text.data_ptr().isMutable(); }

private:
    struct Impl;
    Impl *d;
};

} // namespace tarnvale::sales
