// SettingsStore: keys, defaults, reading rules, secrets and their migration.
#include "TempFolder.h"
#include "features/auth/OwnerUser.h"
#include "features/settings/BusinessDayPeriod.h"
#include "store/Await.h"
#include "store/SettingsStore.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::store;
using settings::BusinessDayPeriod;
using tarnvale::awaitBlocking;
using test::TempFolder;
using Keys = SettingsStore::Keys;

namespace {

// A box in a temporary folder, an in-memory credential storage and the store over both.
struct Fixture {
    // The order of the members matters. They are initialised from top to bottom, so the folder
    // exists before the box opens in it, and box and credentials exist before the store takes
    // them. Destruction runs the other way, so the store goes first and the folder last.
    TempFolder dir;
    std::unique_ptr<BoxFile> box = BoxFile::open(dir.path(), QStringLiteral("settings"));
    InMemoryCredentialStore credentials;
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(*box, credentials);

    // Imitates a restart of the program: whatever the tests read afterwards must come from the
    // file. The credentials object stays as it is, just as a real keyring would outlive the
    // process.
    void reopen()
    {
        // The store works on the box and has to go before it. The box is then closed before the
        // next open; a plain assignment would open the second one while the first still held the
        // file.
        store.reset();
        box.reset();
        box = BoxFile::open(dir.path(), QStringLiteral("settings"));
        store = std::make_unique<SettingsStore>(*box, credentials);
    }
};

// The quotes in the name exercise the JSON escaping, and the missing role exercises the null case.
const auth::OwnerUser kOwner{QStringLiteral("u1"), QStringLiteral("owner@example.com"),
                             QStringLiteral("Ada \"A\" Lovelace"), std::nullopt};

} // namespace

// Most tests write through one side and check through the other: values are put straight into the
// box to test the reading rules, and saved through the store to test what lands in box and
// credentials. Each data row gets a Fixture of its own, so no state passes between them.
class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The folder is new, so these are the answers for keys that were never written. Absent text
    // and secrets come back as an empty optional, while preferences fall back to a usable default.
    void firstRunDefaults()
    {
        Fixture f;
        QCOMPARE(awaitBlocking(f.store->loadToken()), std::nullopt);
        QCOMPARE(auth::loadUser(*f.store), std::nullopt);
        QCOMPARE(f.store->loadCompanyId(), std::nullopt);
        QCOMPARE(f.store->loadBranchId(), std::nullopt);
        QCOMPARE(awaitBlocking(f.store->loadRememberedCredentials()), std::nullopt);
        QCOMPARE(settings::loadBusinessDayPeriod(*f.store), BusinessDayPeriod::oneDay);
        QCOMPARE(f.store->loadBusinessDayStartHour(), 6);
        QCOMPARE(f.store->loadAutoRefresh(), false);
    }

    void startHourReadingRule_data()
    {
        QTest::addColumn<int>("stored"); // index into the values below
        QTest::addColumn<int>("read");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("23") << 1 << 23;
        // An hour outside 0 to 23 is replaced by the default 6 when read; it is not pulled to the
        // nearest limit, which would give 23.
        QTest::newRow("24 written by other means") << 2 << 6;
        QTest::newRow("-1") << 3 << 6;
        // The type counts as well as the value: 7.0 is a valid hour as a number but is stored as a
        // double, so the default applies.
        QTest::newRow("a double, not a whole number") << 4 << 6;
        QTest::newRow("text") << 5 << 6;
    }

    void startHourReadingRule()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        const BoxValue values[] = {
            std::int64_t(0), std::int64_t(23), std::int64_t(24), std::int64_t(-1), 7.0, QStringLiteral("7")};
        Fixture f;
        // Written directly to the box because saveBusinessDayStartHour() would clamp the hour and
        // the bad values would never get there.
        f.box->put(Keys::businessDayStartHour, values[stored]);
        QCOMPARE(f.store->loadBusinessDayStartHour(), read);
    }

    // Saving and reading treat a bad hour differently. A 24 passed to the save call is stored as
    // 23, whereas a 24 already in the box reads as 6.
    void startHourIsClampedWhenSaved_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("stored");
        QTest::newRow("24 stores 23") << 24 << 23;
        QTest::newRow("-1 stores 0") << -1 << 0;
        QTest::newRow("9 stores 9") << 9 << 9;
    }

    void startHourIsClampedWhenSaved()
    {
        QFETCH(int, hour);
        QFETCH(int, stored);
        Fixture f;
        awaitBlocking(f.store->saveBusinessDayStartHour(hour));
        // The stored type is checked too: it has to be a whole number, since the reading rule
        // turns a double into the default.
        QVERIFY(*f.box->get(Keys::businessDayStartHour) == BoxValue(std::int64_t(stored)));
        f.reopen();
        QCOMPARE(f.store->loadBusinessDayStartHour(), stored);
    }

    void periodReadingRule_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<BusinessDayPeriod>("read");
        QTest::newRow("one_day") << "one_day" << BusinessDayPeriod::oneDay;
        QTest::newRow("seven_days") << "seven_days" << BusinessDayPeriod::sevenDays;
        QTest::newRow("one_month") << "one_month" << BusinessDayPeriod::oneMonth;
        QTest::newRow("six_months") << "six_months" << BusinessDayPeriod::sixMonths;
        QTest::newRow("one_year") << "one_year" << BusinessDayPeriod::oneYear;
        QTest::newRow("five_years") << "five_years" << BusinessDayPeriod::fiveYears;
        // Names are matched exactly, including case; anything that does not match gives oneDay
        // instead of an error.
        QTest::newRow("wrong case") << "Seven_Days" << BusinessDayPeriod::oneDay;
        QTest::newRow("unknown") << "fortnight" << BusinessDayPeriod::oneDay;
        QTest::newRow("empty") << "" << BusinessDayPeriod::oneDay;
    }

    void periodReadingRule()
    {
        QFETCH(QString, stored);
        QFETCH(BusinessDayPeriod, read);
        Fixture f;
        f.box->put(Keys::businessDayPeriod, stored);
        QCOMPARE(settings::loadBusinessDayPeriod(*f.store), read);
    }

    void periodRoundTrip()
    {
        Fixture f;
        // Going through the list means that a period added to it is tested without a change here;
        // it fails if its saved name does not read back.
        for (BusinessDayPeriod p : settings::kBusinessDayPeriods) {
            awaitBlocking(settings::saveBusinessDayPeriod(*f.store, p));
            QCOMPARE(settings::loadBusinessDayPeriod(*f.store), p);
        }
        // A value that is not text at all must also end in the default, not in an exception from
        // the variant.
        f.box->put(Keys::businessDayPeriod, true);
        QCOMPARE(settings::loadBusinessDayPeriod(*f.store), BusinessDayPeriod::oneDay);
    }

    void flagsAreOnOnlyForBooleanTrue()
    {
        Fixture f;
        awaitBlocking(f.store->saveAutoRefresh(true));
        QVERIFY(f.store->loadAutoRefresh());
        // Text "true" and the number 1 both replace a flag that was on, so a reader that converted
        // loosely would still report it as on.
        f.box->put(Keys::autoRefresh, QStringLiteral("true"));
        QVERIFY(!f.store->loadAutoRefresh());
        f.box->put(Keys::autoRefresh, std::int64_t(1));
        QVERIFY(!f.store->loadAutoRefresh());
    }

    void userIsStoredInKeyOrder()
    {
        Fixture f;
        awaitBlocking(auth::saveUser(*f.store, kOwner));
        // The raw text is compared, so the order id, email, name, role is part of the format. A
        // QJsonObject sorts its keys and would put email first. A missing role is written as null,
        // not left out.
        QCOMPARE(std::get<QString>(*f.box->get(Keys::user)),
                 QStringLiteral("{\"id\":\"u1\",\"email\":\"owner@example.com\",\"name\":\"Ada \\\"A\\\" "
                                "Lovelace\",\"role\":null}"));
        QCOMPARE(auth::loadUser(*f.store), kOwner);

        auto withRole = kOwner;
        withRole.role = QStringLiteral("owner");
        awaitBlocking(auth::saveUser(*f.store, withRole));
        // The user with a role is read after reopening, so it must have reached the file and not
        // just the open box.
        f.reopen();
        QCOMPARE(auth::loadUser(*f.store), withRole);
    }

    void unreadableUserIsNoUser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{id:";
        // This is valid JSON, but the top level has to be an object.
        QTest::newRow("an array") << "[]";
        QTest::newRow("id not text") << "{\"id\":1,\"email\":\"e\",\"name\":\"n\"}";
        QTest::newRow("no name") << "{\"id\":\"1\",\"email\":\"e\"}";
        // A role may be null, but one of the wrong type rejects the whole user; it is not treated
        // as having no role.
        QTest::newRow("role a number") << "{\"id\":\"1\",\"email\":\"e\",\"name\":\"n\",\"role\":3}";
    }

    void unreadableUserIsNoUser()
    {
        QFETCH(QString, stored);
        Fixture f;
        f.box->put(Keys::user, stored);
        QCOMPARE(auth::loadUser(*f.store), std::nullopt);
    }

    // The credentials are offered only when three things hold together: the flag is boolean true,
    // the email is not empty and the password is present and not empty. Each row after the first
    // breaks one of them.
    void rememberedCredentials_data()
    {
        QTest::addColumn<QVariant>("rememberMe");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("offered");
        QTest::newRow("all present") << QVariant(true) << "a@b.c"
                                     << "secret" << true;
        QTest::newRow("remember_me false") << QVariant(false) << "a@b.c"
                                           << "secret" << false;
        QTest::newRow("remember_me text") << QVariant(QStringLiteral("true")) << "a@b.c"
                                          << "secret" << false;
        // A null QString means that no password is written at all. The next row uses "", which is
        // empty but not null, and so does get written.
        QTest::newRow("password absent") << QVariant(true) << "a@b.c" << QString() << false;
        QTest::newRow("password empty") << QVariant(true) << "a@b.c"
                                        << "" << false;
        QTest::newRow("email empty") << QVariant(true) << ""
                                     << "secret" << false;
    }

    void rememberedCredentials()
    {
        QFETCH(QVariant, rememberMe);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, offered);
        Fixture f;
        // The variant's type decides how the flag is stored. Calling toBool() for both would turn
        // the text "true" into a real true and the row would test nothing.
        if (rememberMe.typeId() == QMetaType::Bool)
            f.box->put(Keys::rememberMe, rememberMe.toBool());
        else
            f.box->put(Keys::rememberMe, rememberMe.toString());
        f.box->put(Keys::rememberedEmail, email);
        if (!password.isNull())
            awaitBlocking(f.credentials.write(Keys::rememberedPassword, password));
        const auto loaded = awaitBlocking(f.store->loadRememberedCredentials());
        // Checked before the contents, because reading through an empty optional below would be
        // undefined.
        QCOMPARE(loaded.has_value(), offered);
        if (offered)
            QCOMPARE(*loaded, (RememberedCredentials{email, password}));
    }

    void secretsNeverReachTheBox()
    {
        Fixture f;
        awaitBlocking(f.store->saveToken(QStringLiteral("tok-123")));
        awaitBlocking(f.store->saveRememberedCredentials(QStringLiteral("a@b.c"), QStringLiteral("pw-456")));
        QCOMPARE(f.credentials.entries().value(Keys::token), QStringLiteral("tok-123"));
        QCOMPARE(f.credentials.entries().value(Keys::rememberedPassword), QStringLiteral("pw-456"));
        QVERIFY(!f.box->contains(Keys::token));
        QVERIFY(!f.box->contains(Keys::rememberedPassword));
        // Searching the raw file goes further than contains(): it would also find a secret stored
        // under some other key.
        const QByteArray file = f.dir.read(QStringLiteral("settings.box"));
        QVERIFY(!file.contains("tok-123"));
        QVERIFY(!file.contains("pw-456"));
        QCOMPARE(awaitBlocking(f.store->loadToken()), QStringLiteral("tok-123"));
    }

    void secretFoundInTheBoxMovesOnFirstRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("token") << Keys::token;
        QTest::newRow("remembered password") << Keys::rememberedPassword;
    }

    void secretFoundInTheBoxMovesOnFirstRead()
    {
        QFETCH(QString, key);
        Fixture f;
        // Places the secret where older data may have it, without going through saveToken() or
        // saveRememberedCredentials(), which would send it to the credential storage.
        f.box->put(key, QStringLiteral("legacy-secret"));
        // The flag and the email are needed for the password row, since
        // loadRememberedCredentials() returns nothing without them. The token row does not depend
        // on them.
        f.box->put(Keys::rememberMe, true);
        f.box->put(Keys::rememberedEmail, QStringLiteral("a@b.c"));
        if (key == Keys::token)
            QCOMPARE(awaitBlocking(f.store->loadToken()), QStringLiteral("legacy-secret"));
        else
            QCOMPARE(awaitBlocking(f.store->loadRememberedCredentials())->password,
                     QStringLiteral("legacy-secret"));
        QVERIFY(!f.box->contains(key));
        QCOMPARE(f.credentials.entries().value(key), QStringLiteral("legacy-secret"));
        // Opening the file again shows that the removal was written to it and does not just hold
        // in memory.
        f.reopen();
        QVERIFY(!f.box->contains(key));
    }

    void migrationKeepsTheSecretWhenTheCredentialStorageFails()
    {
        Fixture f;
        f.box->put(Keys::token, QStringLiteral("legacy-secret"));
        f.credentials.setFailing(true);
        QVERIFY_THROWS_EXCEPTION(CredentialError, awaitBlocking(f.store->loadToken()));
        // The order of the move matters: the box entry may go only after the credential storage
        // has accepted the secret. The other way round, a failing storage would lose the only
        // copy.
        QVERIFY(f.box->contains(Keys::token));
        f.credentials.setFailing(false);
        // The failed attempt must leave nothing behind that blocks a second one, so the same store
        // now completes the move.
        QCOMPARE(awaitBlocking(f.store->loadToken()), QStringLiteral("legacy-secret"));
    }

    void clearSessionKeepsCredentialsAndPreferences()
    {
        Fixture f;
        awaitBlocking(f.store->saveToken(QStringLiteral("tok")));
        awaitBlocking(auth::saveUser(*f.store, kOwner));
        awaitBlocking(f.store->saveCompanyId(QStringLiteral("c1")));
        awaitBlocking(f.store->saveBranchId(SettingsStore::kAllBranches));
        awaitBlocking(f.store->saveRememberedCredentials(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        awaitBlocking(settings::saveBusinessDayPeriod(*f.store, BusinessDayPeriod::oneYear));
        awaitBlocking(f.store->saveBusinessDayStartHour(4));
        awaitBlocking(f.store->saveAutoRefresh(true));
        // Pins the literal behind kAllBranches. It is saved in users' files, so a changed constant
        // would no longer match what is stored there.
        QCOMPARE(f.store->loadBranchId(), QStringLiteral("__all_branches__"));

        // Token, user, company and branch belong to the session and go. The remembered login, the
        // period, the start hour and the refresh flag have to survive it.
        awaitBlocking(f.store->clearSession());
        f.reopen();
        QCOMPARE(awaitBlocking(f.store->loadToken()), std::nullopt);
        QCOMPARE(auth::loadUser(*f.store), std::nullopt);
        QCOMPARE(f.store->loadCompanyId(), std::nullopt);
        QCOMPARE(f.store->loadBranchId(), std::nullopt);
        // The extra parentheses are needed because the macro would otherwise split its argument at
        // the comma inside the braces.
        QCOMPARE(awaitBlocking(f.store->loadRememberedCredentials()),
                 (RememberedCredentials{QStringLiteral("a@b.c"), QStringLiteral("pw")}));
        QCOMPARE(settings::loadBusinessDayPeriod(*f.store), BusinessDayPeriod::oneYear);
        QCOMPARE(f.store->loadBusinessDayStartHour(), 4);
        QVERIFY(f.store->loadAutoRefresh());
    }

    void clearRememberedCredentials()
    {
        Fixture f;
        awaitBlocking(f.store->saveRememberedCredentials(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        awaitBlocking(f.store->clearRememberedCredentials());
        // The flag is stored as false and stays in the box, while the email and the password are
        // removed outright.
        QVERIFY(*f.box->get(Keys::rememberMe) == BoxValue(false));
        QVERIFY(!f.box->contains(Keys::rememberedEmail));
        QVERIFY(!f.credentials.entries().contains(Keys::rememberedPassword));
        QCOMPARE(awaitBlocking(f.store->loadRememberedCredentials()), std::nullopt);
    }

    void failedSecretWriteFailsTheOperation()
    {
        Fixture f;
        f.credentials.setFailing(true);
        QVERIFY_THROWS_EXCEPTION(CredentialError, awaitBlocking(f.store->saveToken(QStringLiteral("tok"))));
        // A failed write is reported to the caller, and the token must not end up in the box as a
        // substitute.
        QVERIFY(!f.box->contains(Keys::token));
    }

    void emptyIdsAreKeptAsText()
    {
        Fixture f;
        awaitBlocking(f.store->saveCompanyId(QString()));
        // An empty id is still an id: the optional is filled with empty text, unlike the empty
        // optional for a key that was never saved.
        QCOMPARE(f.store->loadCompanyId(), QString());
        // A number is not converted to the text "5"; a branch id of the wrong type counts as
        // absent.
        f.box->put(Keys::branchId, std::int64_t(5));
        QCOMPARE(f.store->loadBranchId(), std::nullopt);
    }
};

// The guiless main creates only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
