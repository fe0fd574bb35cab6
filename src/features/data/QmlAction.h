#pragma once

#include <QString>
#include <QVariantMap>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

namespace tarnvale::data {

// The one result of an action that a screen starts: {ok, text}. On success
// `text` is what the action has to say (a notice, often empty); on failure
// it is the failure's text.
QVariantMap actionResult(bool ok, const QString &text);

// Runs `work` for QML: its result, or whatever it threw, becomes an
// actionResult. (An exception must not reach QCoro's QML task, which would
// swallow it silently.)
QCoro::QmlTask qmlAction(QCoro::Task<QString> work);

} // namespace tarnvale::data
