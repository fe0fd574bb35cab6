#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

namespace tarnvale::data {

// What QML awaits with .then() comes in one of two declared shapes, and
// only these helpers make the tasks it awaits (a source check in the tests
// holds every invokable to that):
//
//  - an action, {ok, text}: on success `text` is what the action has to
//    say (a notice, often empty); on failure it is the failure's text;
//  - a value: what the invokable documents, or null when it could not be
//    had (a read that failed).

QVariantMap actionResult(bool ok, const QString &text);

// Runs `work` for QML: its result, or whatever it threw, becomes an
// actionResult. (An exception must not reach QCoro's QML task, which would
// swallow it silently.)
QCoro::QmlTask qmlAction(QCoro::Task<QString> work);
// The same for work with nothing to say: {ok: true, text: ""} when it ends.
QCoro::QmlTask qmlAction(QCoro::Task<void> work);

// Runs `work` for QML: its value, or null when it threw.
QCoro::QmlTask qmlValue(QCoro::Task<QVariant> work);

} // namespace tarnvale::data
