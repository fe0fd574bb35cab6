// The account state against the scripted service: every operation, its
// writes to the store, its states and its error wording.
#include "AppFixture.h"
#include "FaultyBoxIo.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace tarnvale;
using namespace tarnvale::auth;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::FaultyBoxIo;
using test::ScriptedReply;
using test::TempFolder;
using Keys = store::SettingsStore::Keys;

// Drives the account controller through session restore, sign-in, sign-up, profile change and
// sign-out while a scripted server gives the answers. A slot typically scripts a reply, waits for
// one operation to finish, and then compares the statuses passed through, the final state and what
// the settings store holds. The fixture is built inside each slot call, so no data row sees what
// another one stored. The declaration here lets AuthStatus travel through the columns of the data
// tables.
Q_DECLARE_METATYPE(tarnvale::auth::AuthStatus)

namespace {

// This reply and kAda describe the same user. The sign-in test compares the parsed reply with
// kAda, so the two have to change together.
const QByteArray kLoginOk = "{\"token\":\"tok-9\",\"user\":{\"id\":\"u1\",\"email\":\"owner@example.com\","
                            "\"name\":\"Ada\",\"role\":\"owner\"}}";
const OwnerUser kAda{QStringLiteral("u1"), QStringLiteral("owner@example.com"), QStringLiteral("Ada"),
                     QStringLiteral("owner")};

// The statuses the controller went through, in order.
struct StatusLog {
    QList<AuthStatus> statuses;
    // The lambda holds a pointer to this log, so the log must stay where it was built and outlast
    // the last state change. States from before the connection are not recorded, so it has to be
    // created ahead of the operation under test.
    explicit StatusLog(AuthController &auth)
    {
        QObject::connect(&auth, &AuthController::stateChanged,
                         [this](const AuthState &, const AuthState &now) { statuses.append(now.status); });
    }
};

} // namespace

// The operations run asynchronously. awaitBlocking carries each one to its end before the next
// line runs, so the checks look at a settled state.
class TestAuthController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkSessionRestoresFromTheStore_data()
    {
        // Null and empty differ in this column: null stores nothing, while "" stores an empty
        // token. That empty token has to count as signed out even with a user record beside it.
        QTest::addColumn<QString>("token"); // null: none stored
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<AuthStatus>("status");
        QTest::newRow("nothing stored") << QString() << false << AuthStatus::unauthenticated;
        QTest::newRow("empty token") << "" << true << AuthStatus::unauthenticated;
        // The token alone decides whether a session exists. Without a user record the state is
        // still authenticated, with no user in it.
        QTest::newRow("token without user") << "tok" << false << AuthStatus::authenticated;
        QTest::newRow("token and user") << "tok" << true << AuthStatus::authenticated;
    }

    void checkSessionRestoresFromTheStore()
    {
        QFETCH(QString, token);
        QFETCH(bool, withUser);
        QFETCH(AuthStatus, status);
        AppFixture f;
        if (!token.isNull())
            awaitBlocking(f.settings().saveToken(token));
        if (withUser)
            awaitBlocking(auth::saveUser(f.settings(), kAda));
        AuthController &auth = f.context->auth();
        // A stored session changes nothing by itself; the state stays initial until checkSession
        // runs.
        QCOMPARE(auth.state().status, AuthStatus::initial);
        awaitBlocking(auth.checkSession());
        QCOMPARE(auth.state().status, status);
        if (status == AuthStatus::authenticated) {
            QCOMPARE(auth.state().token, token);
            QCOMPARE(auth.state().user.has_value(), withUser);
        } else {
            QVERIFY(!auth.state().token && !auth.state().user);
        }
    }

    void signInStoresTheSessionAndTheCredentials()
    {
        AppFixture f;
        f.server.on("POST", QStringLiteral("/auth/login"), ScriptedReply::json(200, kLoginOk));
        AuthController &auth = f.context->auth();
        // Watchers hear of each change in the order they subscribed.
        QStringList order;
        // Two watchers and two changes give four entries. The expected order shows that both hear
        // of loading before either hears of authenticated.
        connect(&auth, &AuthController::stateChanged, [&order] { order << "first"; });
        connect(&auth, &AuthController::stateChanged, [&order] { order << "second"; });
        StatusLog log(auth);

        // The blank and the quotation mark in the password test the JSON escaping: pa ss"word has
        // to travel as pa ss\"word and come back from the store unescaped.
        awaitBlocking(auth.signIn(QStringLiteral("owner@example.com"), QStringLiteral("pa ss\"word"), true));
        QCOMPARE(log.statuses, (QList<AuthStatus>{AuthStatus::loading, AuthStatus::authenticated}));
        QCOMPARE(order, (QStringList{"first", "second", "first", "second"}));
        // The body is compared byte for byte, so the order of the fields and the lack of blanks
        // between them are part of the check.
        const QByteArray sent = "{\"email\":\"owner@example.com\",\"password\":\"pa ss\\\"word\"}";
        QCOMPARE(f.server.requests().last().body, sent);
        QCOMPARE(auth.state(), AuthState::authenticated(QStringLiteral("tok-9"), kAda));
        QCOMPARE(awaitBlocking(f.settings().loadToken()), QStringLiteral("tok-9"));
        QCOMPARE(auth::loadUser(f.settings()), kAda);
        QCOMPARE(awaitBlocking(f.settings().loadRememberedCredentials()),
                 (store::RememberedCredentials{QStringLiteral("owner@example.com"),
                                               QStringLiteral("pa ss\"word")}));

        // Unticked: the remembered credentials go, once the service said yes.
        awaitBlocking(auth.signIn(QStringLiteral("owner@example.com"), QStringLiteral("x"), false));
        QCOMPARE(auth.state().status, AuthStatus::authenticated);
        QCOMPARE(awaitBlocking(f.settings().loadRememberedCredentials()), std::nullopt);
        // The flag stays in the box as false instead of being removed. The box is read directly
        // because the missing credentials above do not show what became of the flag.
        QVERIFY(*f.box().get(Keys::rememberMe) == store::BoxValue(false));
    }

    void signInFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // At sign-in a 401 gets fixed wording and the service's own text is dropped, so "No such
        // user" must not reach the owner. The 500 row below shows a message that is passed on.
        QTest::newRow("401 whatever the service says")
            << 401 << QByteArray(R"({"message":"No such user"})") << "Invalid email or password";
        // An empty array makes the slot script a reply without a body, so the wording has to come
        // from the status alone.
        QTest::newRow("403") << 403 << QByteArray() << "Unauthorized access";
        QTest::newRow("500 with a message")
            << 500 << QByteArray(R"({"message":"Maintenance"})") << "Maintenance";
        // Status 200 is not enough: a reply of the wrong shape must end in the error state and not
        // in a half-filled session.
        QTest::newRow("token not text")
            << 200 << QByteArray(R"({"token":5,"user":{"id":"u","email":"e","name":"n"}})")
            << "An unexpected error occurred";
        QTest::newRow("user not an object")
            << 200 << QByteArray(R"({"token":"t","user":"u"})") << "An unexpected error occurred";
        QTest::newRow("not an object") << 200 << QByteArray("[]") << "An unexpected error occurred";
        QTest::newRow("message of another type")
            << 500 << QByteArray(R"({"message":[1]})") << "An unexpected error occurred";
    }

    void signInFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        AppFixture f;
        // Stored beforehand so that the end of the slot can tell whether a failed attempt touched
        // them.
        awaitBlocking(
            f.settings().saveRememberedCredentials(QStringLiteral("old@example.com"), QStringLiteral("old")));
        f.server.on("POST", QStringLiteral("/auth/login"),
                    body.isEmpty() ? ScriptedReply::empty(status) : ScriptedReply::json(status, body));
        AuthController &auth = f.context->auth();
        StatusLog log(auth);
        // Remembering is switched off here, which would remove the old credentials after a
        // success. Finding them again below shows that the removal waits for the service's yes.
        awaitBlocking(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), false));
        QCOMPARE(log.statuses, (QList<AuthStatus>{AuthStatus::loading, AuthStatus::error}));
        QCOMPARE(auth.state(), AuthState::failed(message));
        // A rejected sign-in keeps what was remembered and stores no session.
        QCOMPARE(awaitBlocking(f.settings().loadRememberedCredentials()),
                 (store::RememberedCredentials{QStringLiteral("old@example.com"), QStringLiteral("old")}));
        // Covers the rows with status 200 as well: a token in an unusable reply must not be
        // stored.
        QCOMPARE(f.settings().peekToken(), std::nullopt);
    }

    // The service accepts the sign-in and the credential storage then fails. The controller has to
    // finish in the error state, because a session it could not store must not count as signed in.
    void signInWithAFailingStoreIsUnexpected()
    {
        AppFixture f;
        f.server.on("POST", QStringLiteral("/auth/login"), ScriptedReply::json(200, kLoginOk));
        f.credentials->setFailing(true);
        awaitBlocking(f.context->auth().signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), true));
        QCOMPARE(f.context->auth().state(),
                 AuthState::failed(QStringLiteral("An unexpected error occurred")));
    }

    // Sets up its own box, settings and controller over an io object that can fail, and borrows
    // the account service and the credential storage from the fixture. Unlike a failure of the
    // credential storage, a failed settings write tells the owner the file and the system's
    // reason.
    void signInThatCannotBeStoredSaysWhy()
    {
        AppFixture f;
        f.server.on("POST", QStringLiteral("/auth/login"), ScriptedReply::json(200, kLoginOk));
        TempFolder folder;
        FaultyBoxIo io;
        io.fail(FaultyBoxIo::Call::Write, 1, ENOSPC); // the user record's
        auto box = store::BoxFile::open(folder.path(), QStringLiteral("settings"), io);
        // Locals are destroyed in reverse order: the controller first, then the settings, the box,
        // the io object and the folder. Keep the declarations in this order so that nothing
        // outlives what it was built on.
        store::SettingsStore settings(*box, *f.credentials);
        AuthController auth(f.context->account(), settings);
        awaitBlocking(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), false));
        // The reason comes from strerror for the same error code that was injected, so the
        // expected text follows the wording of the system.
        QCOMPARE(auth.state(),
                 AuthState::failed(QStringLiteral("Cannot write the settings to %1: %2")
                                       .arg(folder.file(QStringLiteral("settings.box")),
                                            QString::fromUtf8(std::strerror(ENOSPC)))));
    }

    void signUp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AuthState>("outcome");
        // A successful sign-up does not sign the owner in. The state returns to unauthenticated
        // and a sign-in has to follow.
        QTest::newRow("created") << 201 << QByteArray(R"({"message":"Account created"})")
                                 << AuthState::unauthenticated();
        QTest::newRow("created, no message") << 200 << QByteArray("{}") << AuthState::unauthenticated();
        QTest::newRow("e-mail taken") << 409 << QByteArray(R"({"message":"Email already registered"})")
                                      << AuthState::failed(QStringLiteral("Email already registered"));
        // The same status at sign-in reads "Invalid email or password". That wording would make no
        // sense for an account that is only being created.
        QTest::newRow("401 gets no special wording")
            << 401 << QByteArray() << AuthState::failed(QStringLiteral("Unauthorized access"));
        // The body is valid JSON, but it is a string. Parsing succeeds and the check for an object
        // has to catch it.
        QTest::newRow("not an object") << 200 << QByteArray("\"ok\"")
                                       << AuthState::failed(QStringLiteral("An unexpected error occurred"));
    }

    void signUp()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(AuthState, outcome);
        AppFixture f;
        f.server.on("POST", QStringLiteral("/auth/signup"),
                    body.isEmpty() ? ScriptedReply::empty(status) : ScriptedReply::json(status, body));
        AuthController &auth = f.context->auth();
        StatusLog log(auth);
        awaitBlocking(auth.signUp(QStringLiteral("Ada"), QStringLiteral("a@b.c"), QStringLiteral("secret1")));
        const QByteArray sent = R"({"name":"Ada","email":"a@b.c","password":"secret1"})";
        QCOMPARE(f.server.requests().last().body, sent);
        // The log is checked for its first entry only, since the last one differs between rows and
        // is covered by the outcome.
        QCOMPARE(log.statuses.first(), AuthStatus::loading);
        QCOMPARE(auth.state(), outcome);
        QCOMPARE(f.settings().peekToken(), std::nullopt); // sign-up writes nothing
    }

    void updateProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password"); // null: none given
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("name and password")
            << "Grace"
            << "newpass" << QByteArray(R"({"name":"Grace","password":"newpass"})");
        QTest::newRow("name only") << "Grace" << QString() << QByteArray(R"({"name":"Grace"})");
        // An empty password field means no change. Sent as it stands, it would ask the service for
        // an empty password.
        QTest::newRow("empty password is not sent") << "Grace"
                                                    << "" << QByteArray(R"({"name":"Grace"})");
        // With nothing to change the request still goes out, as an empty object, and the answer is
        // handled as in the other rows.
        QTest::newRow("nothing") << "" << QString() << QByteArray("{}");
    }

    // The reply is the same for all rows while the request differs. The row without a name still
    // ends with Grace, which shows that the new state comes from the service's answer and not from
    // the typed text.
    void updateProfile()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QByteArray, body);
        AppFixture f;
        f.server.on(
            "PUT", QStringLiteral("/auth/profile"),
            ScriptedReply::json(
                200, R"({"user":{"id":"u1","email":"owner@example.com","name":"Grace","role":null}})"));
        // The reply carries no token, so the one in the resulting state has to come from the
        // store.
        awaitBlocking(f.settings().saveToken(QStringLiteral("tok")));
        AuthController &auth = f.context->auth();
        // A null string becomes no password at all, while "" is handed over as a password that is
        // present but empty. It is then up to the controller to leave it out.
        awaitBlocking(auth.updateProfile(name, password.isNull() ? std::nullopt : std::optional(password)));
        QCOMPARE(f.server.requests().last().body, body);
        // The null role in the reply has to read as no role, not as an empty text.
        const OwnerUser grace{QStringLiteral("u1"), QStringLiteral("owner@example.com"),
                              QStringLiteral("Grace"), std::nullopt};
        QCOMPARE(auth.state(), AuthState::authenticated(QStringLiteral("tok"), grace));
        QCOMPARE(auth::loadUser(f.settings()), grace);
    }

    // The service accepts the change, but neither the state nor the store has a token. An
    // authenticated state needs one, so the controller ends signed out, although the returned user
    // has been stored.
    void updateProfileWithNoTokenAnywhereEndsSignedOut()
    {
        AppFixture f;
        f.server.on("PUT", QStringLiteral("/auth/profile"),
                    ScriptedReply::json(200, R"({"user":{"id":"u1","email":"e@x.io","name":"Grace"}})"));
        AuthController &auth = f.context->auth();
        awaitBlocking(auth.updateProfile(QStringLiteral("Grace"), std::nullopt));
        QCOMPARE(auth.state(), AuthState::unauthenticated());
        QVERIFY(auth::loadUser(f.settings()).has_value());
    }

    // The stored user may change only after the service agrees. A refusal shows its message and
    // leaves the old record as it was.
    void failedUpdateProfileKeepsTheStoredUser()
    {
        AppFixture f;
        awaitBlocking(f.settings().saveToken(QStringLiteral("tok")));
        awaitBlocking(auth::saveUser(f.settings(), kAda));
        f.server.on("PUT", QStringLiteral("/auth/profile"),
                    ScriptedReply::json(400, R"({"message":"Password too short"})"));
        AuthController &auth = f.context->auth();
        awaitBlocking(auth.updateProfile(QStringLiteral("Grace"), QStringLiteral("x")));
        QCOMPARE(auth.state(), AuthState::failed(QStringLiteral("Password too short")));
        QCOMPARE(auth::loadUser(f.settings()), kAda);
    }

    // Fills the store with both kinds of data and checks the split: token, user, company and
    // branch go with the session, while the remembered credentials and the auto-refresh setting
    // stay for the next sign-in.
    void signOutClearsTheSessionOnly()
    {
        AppFixture f;
        f.server.on("POST", QStringLiteral("/auth/login"), ScriptedReply::json(200, kLoginOk));
        AuthController &auth = f.context->auth();
        awaitBlocking(auth.signIn(QStringLiteral("owner@example.com"), QStringLiteral("pw"), true));
        awaitBlocking(f.settings().saveCompanyId(QStringLiteral("c1")));
        awaitBlocking(f.settings().saveBranchId(QStringLiteral("b1")));
        awaitBlocking(f.settings().saveAutoRefresh(true));
        awaitBlocking(auth.signOut());
        QCOMPARE(auth.state(), AuthState::unauthenticated());
        QCOMPARE(f.settings().peekToken(), std::nullopt);
        QCOMPARE(auth::loadUser(f.settings()), std::nullopt);
        QCOMPARE(f.settings().loadCompanyId(), std::nullopt);
        QCOMPARE(f.settings().loadBranchId(), std::nullopt);
        QVERIFY(awaitBlocking(f.settings().loadRememberedCredentials()).has_value());
        QVERIFY(f.settings().loadAutoRefresh());
    }

    // Goes through three cases: without an error nothing is signalled, an error with no stored
    // token falls back to unauthenticated, and an error with a stored token returns to
    // authenticated.
    void clearErrorLeavesOnlyTheErrorState()
    {
        AppFixture f;
        AuthController &auth = f.context->auth();
        StatusLog log(auth);
        auth.clearError(); // initial: nothing happens
        QVERIFY(log.statuses.isEmpty());

        f.server.on("POST", QStringLiteral("/auth/login"), ScriptedReply::json(401, "{}"));
        awaitBlocking(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), false));
        auth.clearError();
        QCOMPARE(auth.state(), AuthState::unauthenticated());

        // The token goes straight into the store, past the controller. The state reached below
        // therefore shows that clearError looks there.
        awaitBlocking(f.settings().saveToken(QStringLiteral("tok")));
        f.server.on("POST", QStringLiteral("/auth/login"),
                    ScriptedReply::json(500, "{}")); // a 401 would clear the token
        awaitBlocking(auth.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"), false));
        QCOMPARE(auth.state().status, AuthStatus::error);
        auth.clearError();
        // No user record was ever stored in this slot, so the restored session has a token and no
        // user.
        QCOMPARE(auth.state(), AuthState::authenticated(QStringLiteral("tok"), std::nullopt));
    }
};

// A core application is enough: it supplies the event loop for the replies, and no slot needs a
// display.
QTEST_GUILESS_MAIN(TestAuthController)
#include "tst_authcontroller.moc"
