// The credential storage against the desktop's real keyring (Secret Service
// in a private D-Bus session, see scripts/with-keyring).
#include "TempFolder.h"
#include "store/Await.h"
#include "store/KeychainCredentialStore.h"
#include "store/SettingsStore.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::store;
using tarnvale::awaitBlocking;

// The tests share one service name in a keyring that outlasts each storage object. They therefore
// remove their entry at the end, and use new instances to see what the keyring itself holds.
class TestKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // When initTestCase() fails, Qt Test runs none of the test functions, so a missing session
        // gives one clear message instead of a failure in each test.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("needs a D-Bus session with an unlocked keyring: run under scripts/with-keyring");
    }

    void roundTrip()
    {
        KeychainCredentialStore keychain(QStringLiteral("Tarnvale Owner Test"));
        const QString key = QStringLiteral("jwt_token");
        // Clears an entry that an interrupted run may have left, so that the first read really
        // finds nothing.
        awaitBlocking(keychain.remove(key));
        QCOMPARE(awaitBlocking(keychain.read(key)), std::nullopt);
        awaitBlocking(keychain.write(key, QStringLiteral("tok-ünïcode-1")));
        QCOMPARE(awaitBlocking(keychain.read(key)), QStringLiteral("tok-ünïcode-1"));
        awaitBlocking(keychain.write(key, QStringLiteral("tok-2")));
        // A second instance sees the same entry: it lives in the keyring, not in memory.
        KeychainCredentialStore other(QStringLiteral("Tarnvale Owner Test"));
        QCOMPARE(awaitBlocking(other.read(key)), QStringLiteral("tok-2"));
        awaitBlocking(keychain.remove(key));
        awaitBlocking(keychain.remove(key)); // removing an absent entry is fine
        // peek() answers without waiting and has two levels: the outer optional says whether the
        // state is known, the inner one holds the entry. Known to be absent is thus a filled outer
        // optional around an empty inner one.
        QCOMPARE(keychain.peek(key), std::make_optional(std::optional<QString>())); // known to be absent
        KeychainCredentialStore fresh(QStringLiteral("Tarnvale Owner Test"));
        QCOMPARE(awaitBlocking(fresh.read(key)), std::nullopt);
    }

    void tokenMigratesFromTheBoxIntoTheKeyring()
    {
        test::TempFolder dir;
        auto box = BoxFile::open(dir.path(), QStringLiteral("settings"));
        KeychainCredentialStore keychain(QStringLiteral("Tarnvale Owner Test"));
        SettingsStore store(*box, keychain);
        // The token is put into the box behind the store's back, as old data would be; loadToken()
        // then returns it and moves it in the same call.
        box->put(SettingsStore::Keys::token, QStringLiteral("legacy"));
        QCOMPARE(awaitBlocking(store.loadToken()), QStringLiteral("legacy"));
        QVERIFY(!box->contains(SettingsStore::Keys::token));
        KeychainCredentialStore other(QStringLiteral("Tarnvale Owner Test"));
        QCOMPARE(awaitBlocking(other.read(SettingsStore::Keys::token)), QStringLiteral("legacy"));
        // Ending the session must also reach the moved token in the keyring, which the new
        // instance below confirms.
        awaitBlocking(store.clearSession());
        KeychainCredentialStore fresh(QStringLiteral("Tarnvale Owner Test"));
        QCOMPARE(awaitBlocking(fresh.read(SettingsStore::Keys::token)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
