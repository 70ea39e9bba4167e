#include "platform/DaoSelection.h"
#include "platform/DaoTransaction.h"
#include "platform/DaoWorker.h"
#include "platform/Dispatch.h"
#include "platform/ScriptedPlatform.h"
#include "tests/AttemptRows.h"
#include "tests/DialogDriver.h"
#include "tests/ReadLock.h"
#include "tests/TestCluster.h"
#include "tests/TestDatabase.h"
#include "tests/TestMain.h"
#include "users/Accounts.h"
#include "users/Database.h"
#include "users/DatabaseSetup.h"
#include "users/PasswordHash.h"
#include "users/SchemaUpgrade.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using Kind = CDaoFieldValue::Kind;

Q_DECLARE_METATYPE(CDaoFieldValue::Kind)

namespace {
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

CDaoFieldValue Text(const QString& text)
{
    return CDaoFieldValue::FromText(text);
}

// The engine's message of the failure of run; empty when it succeeds.
template <class Run> QString Failure(Run run)
{
    try {
        run();
    } catch (const CDaoException& e) {
        return e.GetErrorMessage();
    }
    return {};
}

// Stores written in field `field` of a new row of a table with one column of
// every declared type the layer knows, and reads the whole row back.
QList<CDaoFieldValue> StoreInKinds(CTestDatabase& fixture, int field, const QString& written)
{
    CDaoDatabase* db = fixture.Database();
    if (fixture.IsPostgres()) {
        db->Execute(u"CREATE DOMAIN tinyint AS smallint"_s);
        db->Execute(u"CREATE DOMAIN currency AS numeric(19,4)"_s);
        db->Execute(u"CREATE TABLE kinds (s smallint, i integer, f real, d double precision, "
                    "c currency, t timestamp, x text, b boolean, u tinyint, o bytea, "
                    "qe_key bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)"_s);
    } else {
        db->Execute(u"CREATE TABLE kinds (s SMALLINT, i INTEGER, f REAL, d DOUBLE, c CURRENCY, "
                    "t DATETIME, x TEXT, b BOOLEAN, u TINYINT, o BLOB, "
                    "qe_key INTEGER PRIMARY KEY AUTOINCREMENT)"_s);
    }
    AppendRow(db, u"kinds"_s, {{field, Text(written)}});
    CDaoRecordset rs(db);
    rs.Open(dbOpenDynaset, u"SELECT * FROM kinds"_s);
    QList<CDaoFieldValue> values;
    for (int i = 0; !rs.IsEOF() && i < rs.GetFieldCount(); ++i)
        values.append(rs.GetFieldValue(i));
    return values;
}

// Whether the first super user of the database at target (a file, or the
// lab's address of a server) logs in with password.
bool SuperAccepts(const QString& target, const QString& password)
{
    CDaoDatabase db;
    db.Open(target);
    QSqlQuery query(db.Connection());
    if (!query.exec(u"SELECT qe_key, COALESCE(password, '') FROM supperuser ORDER BY qe_key"_s) ||
        !query.next())
        return false;
    const qint64 key = query.value(0).toLongLong();
    const QString stored = query.value(1).toString();
    query.finish();
    return Accounts::SignIn(db, true, key, stored, password);
}

// Field `field` of every row of sql, read over a connection of its own, so
// that only what was committed shows.
QStringList Stored(const QString& target, const QString& sql, int field)
{
    CDaoDatabase db;
    db.Open(target);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, sql);
    return ReadColumn(rs, field);
}

// A user table with duplicates, case and space variants, empty and null
// names; the keys of the rows named wanted, found by reading every row (the
// plain scan) or by the lookup the login uses (bSeek).
const QList<std::pair<QString, bool>> VariantNames = {
    {u"Bob"_s, false},  {u"bob"_s, false},   {u"Bob "_s, false}, {u"王芳"_s, false},
    {u" Bob"_s, false}, {u"BOB"_s, false},   {u""_s, false},     {u"Bob"_s, false},
    {{}, true},         {u"王 芳"_s, false}, {u"王芳"_s, false}, {u"Bob"_s, false},
    {u"bob "_s, false}, {u"王芳 "_s, false}, {u""_s, false},     {u"Bob"_s, false},
};

QList<qint64> FindKeys(CDaoDatabase* db, const QString& wanted, bool bSeek)
{
    QList<qint64> keys;
    CDaoRecordset rs(db);
    rs.Open(dbOpenDynaset, Sql::ScanUsers);
    for (; bSeek ? SeekNext(rs, 0, wanted) : !rs.IsEOF(); rs.MoveNext()) {
        if (bSeek || VariantToText(rs.GetFieldValue(0)) == wanted)
            keys.append(rs.GetRowKey());
    }
    return keys;
}
} // namespace

class TestDao : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        CDaoDatabase::SetTarget({});
        QLocale::setDefault(QLocale::c());
    }

    // What cannot be opened is not opened and not changed; the engine's
    // English follows a Chinese explanation of the common failures, in the
    // database error box and in the dispatcher's box.
    void failuresAreExplained_data()
    {
        QTest::addColumn<QString>("target");     // opened for a real engine message
        QTest::addColumn<QByteArray>("content"); // of user.mdb; null: no file
        QTest::addColumn<QString>("engine");     // or this message as given
        QTest::addColumn<QString>("explanation");
        const auto opened = [](const char* name, const QString& target, const QByteArray& content,
                               const QString& explanation) {
            QTest::newRow(name) << target << content << QString() << explanation;
        };
        const auto given = [](const char* name, const QString& engine, const QString& explanation) {
            QTest::newRow(name) << QString() << QByteArray() << engine << explanation;
        };
        const QString notDatabase = u"这个文件不是本系统的数据库,或者已经损坏!"_s;
        const QString refused = u"数据库服务器拒绝登录,请检查用户名和密码!"_s;
        opened("missing file", u"user.mdb"_s, {}, u"找不到数据库文件,或没有打开它的权限!"_s);
        opened("text file", u"user.mdb"_s,
               QByteArray("chinese.txt is not a database\n").repeated(200), notDatabase);
        opened("damaged header", u"user.mdb"_s,
               QByteArray("SQLite format 3\0garbage", 24).repeated(100), notDatabase);
        opened("server unreachable", u"postgresql://nobody:secret@127.0.0.1:1/none"_s, {},
               u"无法连接数据库服务器,请检查服务器是否已启动、地址是否正确!"_s);
        if (const QString cluster = qEnvironmentVariable("QE_TEST_POSTGRES"); !cluster.isEmpty()) {
            QUrl stranger(cluster);
            stranger.setUserName(u"qe_no_such_role"_s);
            opened("login refused", stranger.toString(), {}, refused);
        }
        given("password refused",
              u"connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password "
              u"authentication failed for user \"lab\""_s,
              refused);
        given("locked", u"database is locked"_s, u"数据库正被另一个程序使用,请稍后再试!"_s);
        given("read-only", u"attempt to write a readonly database"_s,
              u"数据库是只读的,无法保存更改!"_s);
        given("other messages stay as they are", u"no such table: scores"_s, QString());
    }
    void failuresAreExplained()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, content);
        QFETCH(QString, engine);
        QFETCH(QString, explanation);
        if (!content.isNull())
            WriteFile(u"user.mdb"_s, content);
        if (engine.isEmpty()) {
            CDaoDatabase db;
            engine = Failure([&] { db.Open(target); });
            QVERIFY2(!engine.isEmpty() && !db.IsOpen(), "opened what is no database");
            QCOMPARE(QFile::exists(u"user.mdb"_s), !content.isNull());
            QCOMPARE(ReadFile(u"user.mdb"_s), content.isNull() ? QByteArray() : content);
        }
        QFile::remove(u"user.mdb"_s);
        QVERIFY(!engine.isEmpty());
        const QString shown = explanation.isEmpty() ? engine : explanation + u'\n' + engine;
        CScriptedPlatform platform;
        ReportDaoError(CDaoException(engine));
        Dispatch([&] { throw CDaoException(engine); });
        QCOMPARE(platform.boxes.size(), 2);
        QCOMPARE(platform.boxes[0].text, u"错误信息:"_s + shown);
        QCOMPARE(platform.boxes[1].text, shown);
        QCOMPARE(platform.boxes[1].flags, MB_OK | MB_ICONSTOP);
    }

    void missingUserDatabaseIsReported()
    {
        CScriptedPlatform platform;
        QCOMPARE(OpenUserDatabase({}), nullptr);
        QVERIFY(!QFile::exists(u"user.mdb"_s));
        CompareBoxes(platform, {Box(u"错误信息:找不到…"_s, u"qe"_s, MB_OK | MB_ICONEXCLAMATION)});
    }

    // A file in a folder whose name reads like an address, opened for use by
    // several programs at once.
    void sqliteFileIsOpenedForSharedUse()
    {
        QVERIFY(QDir().mkpath(u"lab #1 ?x"_s));
        const QString path = u"lab #1 ?x/用户.mdb"_s;
        QE_DAO(CreateDatabase(path, u"root"_s, u"pw"_s, {});
               QCOMPARE(Stored(path, Sql::ScanSuperUsers, 0), QStringList{u"root"_s}));
        QVERIFY(!QFile::exists(u"lab "_s));
        CDaoDatabase db;
        QE_DAO(db.Open(path));
        // synchronous FULL; the wait for locks is fileLocksOfAnotherProgram's.
        QCOMPARE(SelectRows(&db, u"PRAGMA journal_mode"_s) +
                     SelectRows(&db, u"PRAGMA synchronous"_s),
                 (QStringList{u"delete"_s, u"2"_s}));
    }

    void valueTextOfEveryColumnKind_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("written");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, int field, const QString& written, Kind kind,
                            const QString& text, const QLocale& locale = QLocale::c()) {
            QTest::newRow(name) << field << written << kind << locale << text;
        };
        row("16-bit integer", 0, u"-12"_s, Kind::Int16, u"-12"_s);
        row("32-bit integer", 1, u"123456"_s, Kind::Int32, u"123456"_s);
        row("float", 2, u"1.5"_s, Kind::Float, u"1.500000"_s);
        row("double", 3, u"2.25"_s, Kind::Double, u"2.250000"_s);
        row("currency, C, no grouping", 4, u"1234567.25"_s, Kind::Currency, u"1234567.25"_s);
        row("currency, German comma", 4, u"1234567.25"_s, Kind::Currency, u"1234567,25"_s,
            QLocale(QLocale::German));
        row("date with a time of day", 5, u"2003-05-01 23:59:59"_s, Kind::Date, u"2003-05-01"_s);
        row("text kept as it is", 6, u" 文本 A "_s, Kind::Text, u" 文本 A "_s);
        row("digits in a text column", 6, u"007"_s, Kind::Text, u"007"_s);
        row("boolean true", 7, u"TRUE"_s, Kind::Bool, u"TRUE"_s);
        row("boolean false", 7, u"FALSE"_s, Kind::Bool, u"FALSE"_s);
        row("8-bit integer names VT_UI2", 8, u"200"_s, Kind::UInt8, u"VT_UI2"_s);
        row("other type reads empty", 9, u"abc"_s, Kind::Null, QString());
    }
    void valueTextOfEveryColumnKind()
    {
        QFETCH(int, field);
        QFETCH(QString, written);
        QFETCH(Kind, kind);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        CTestDatabase fixture(5); // the layer itself, on the tables without the lab's rules
        QList<CDaoFieldValue> values;
        QE_DAO(values = StoreInKinds(fixture, field, written));
        QLocale::setDefault(locale);
        QCOMPARE(values.size(), 10);
        QCOMPARE(values[field].kind, kind);
        QCOMPARE(VariantToText(values[field]), text);
        // Every other column of the row was left null and reads empty.
        for (int i = 0; i < values.size(); ++i)
            QVERIFY(i == field || (values[i].IsNull() && VariantToText(values[i]).isEmpty()));
        QCOMPARE(VariantToText({Kind::Error, QVariant(42)}), u"VT_ERROR"_s);
    }

    // A long column is read in pages, each going on after the last key of
    // the one before: nothing is read twice or left out, the windows get
    // their turn between pages, and the walk stays on its record.
    void longColumnIsReadInPages()
    {
        CTestDatabase fixture(5);
        constexpr int Rows = 16384 + 3;
        QE_DAO(fixture.Database()->Execute(
            fixture.IsPostgres()
                ? u"INSERT INTO \"user\" (name) SELECT 'n' || i FROM generate_series(1, %1) i"_s
                      .arg(Rows)
                : u"INSERT INTO \"user\" (name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                  "SELECT i + 1 FROM n WHERE i < %1) SELECT 'n' || i FROM n"_s.arg(Rows)));
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        int pauses = 0;
        QList<CDaoFieldValue> values;
        QE_DAO(rs.ReadField(
            0, [&values](const CDaoFieldValue& value) { values.append(value); },
            [&pauses] { ++pauses; }));
        QCOMPARE(values.size(), Rows);
        QCOMPARE(pauses, 1);
        for (int i = 0; i < Rows; ++i) {
            if (values[i].value.toString() != u"n%1"_s.arg(i + 1))
                QFAIL(qPrintable(u"row %1 reads %2"_s.arg(i).arg(values[i].value.toString())));
        }
        QE_DAO(QCOMPARE(VariantToText(rs.GetFieldValue(0)), u"n1"_s));
    }

    // The login's lookup goes through the engine and its index: it finds
    // the same rows, in the same order, as reading every row does, each seek
    // going on from the row after the last one found.
    void indexedLookupFindsWhatTheScanFinds()
    {
        CTestDatabase fixture(5); // the layer itself, on the tables without the lab's rules
        CDaoDatabase* db = fixture.Database();
        QE_DAO(for (const auto& [name, bNull]
                    : VariantNames) {
            if (bNull)
                AppendRow(db, u"user"_s, {{1, Text(u"no name"_s)}});
            else
                fixture.Insert(u"user"_s, {name, u"班"_s});
        } // A gap in the keys: the second Bob goes.
               CDaoRecordset rs(db);
               rs.Open(dbOpenDynaset, Sql::ScanUsers); QVERIFY(SeekNext(rs, 0, u"Bob"_s));
               rs.MoveNext(); QVERIFY(SeekNext(rs, 0, u"Bob"_s)); rs.Delete());
        // Duplicates, first in key order; case and space variants; Chinese
        // namesakes, and with a space inside; the empty name, which finds
        // empty and null names; a missing name.
        for (const QString& wanted : {u"Bob"_s, u"bob"_s, u"bob "_s, u"Bob "_s, u" Bob"_s, u"BOB"_s,
                                      u"王芳"_s, u"王 芳"_s, QString(), u"nobody"_s}) {
            QList<qint64> scanned, sought;
            QE_DAO(scanned = FindKeys(db, wanted, false); sought = FindKeys(db, wanted, true));
            QCOMPARE(sought, scanned);
            const qsizetype expected =
                std::count_if(VariantNames.begin(), VariantNames.end(),
                              [&wanted](const auto& row) { return row.first == wanted; }) -
                (wanted == "Bob"_L1 ? 1 : 0);
            QVERIFY2(scanned.size() == expected, qPrintable(u"'%1'"_s.arg(wanted)));
        }
    }

    // Two programs on one SQLite file. A transaction takes the write lock at
    // its start, so that the other program's write waits for it instead of
    // one of them failing when it reads before writing. A file locked by
    // another program fails to open with the engine's message; once free, it
    // opens, and later writes wait the whole busy timeout again.
    void fileLocksOfAnotherProgram()
    {
        CTestDatabase fixture(5); // the layer itself, on the tables without the lab's rules
        if (fixture.IsPostgres())
            QSKIP("a file lock is SQLite's");
        CReadLock other(fixture.Target());
        QVERIFY(other.CanWrite());
        QE_DAO(fixture.Database()->BeginTrans());
        QVERIFY(!other.CanWrite());
        QE_DAO(fixture.Database()->Rollback());
        CDaoDatabase::SetBusyTimeout(4321);
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
            locker.setDatabaseName(fixture.Target());
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));
            CDaoDatabase db;
            QCOMPARE(Failure([&] { db.Open(fixture.Target()); }), u"database is locked"_s);
            QVERIFY(lock.exec(u"ROLLBACK"_s));
        }
        QSqlDatabase::removeDatabase(u"locker"_s);

        // Once open, a write waits for another program's lock the whole busy
        // timeout, then reports the lock; released, the lock is taken.
        CDaoDatabase::SetBusyTimeout(300);
        CDaoDatabase db;
        QE_DAO(db.Open(fixture.Target()));
        QVERIFY(other.HoldWrite());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(Failure([&] { db.Execute(u"UPDATE \"user\" SET class = 'x'"_s); }),
                 u"database is locked"_s);
        QVERIFY2(waited.elapsed() >= 300, qPrintable(QString::number(waited.elapsed())));
        other.Release();
        QE_DAO(db.Execute(u"UPDATE \"user\" SET class = 'x'"_s));
        CDaoDatabase::SetBusyTimeout(10000);
    }

    // The fields named are set, the date fields filled in by the table, the
    // others left empty; a failed append stores nothing and leaves the
    // database usable. Then a selection of rows appended.
    void appendedRowsAndSelectionsOfThem()
    {
        CTestDatabase fixture(5); // the layer itself, on the tables without the lab's rules
        CDaoDatabase* db = fixture.Database();
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        QE_DAO(QVERIFY(AppendRow(db, u"score"_s,
                                 {{0, Text(u"张三"_s)},
                                  {1, Text(u"2003001"_s)},
                                  {3, Text(u"英文测试"_s)},
                                  {5, Text(u"42"_s)},
                                  {8, Text(u"60"_s)},
                                  {9, CDaoFieldValue::FromInt16(95)}}));
               QVERIFY(AppendRow(
                   db, u"loginhistory"_s,
                   {{0, Text(u"张三"_s)}, {3, Text(u"超级用户"_s)}, {7, Text(u"用户登录"_s)}}));
               // Fields given out of order.
               QVERIFY(AppendRow(db, u"user"_s, {{3, Text(u"pw"_s)}, {0, Text(u"李四"_s)}})));
        QVERIFY_THROWS_EXCEPTION(
            CDaoException, AppendRow(db, u"user"_s, {{0, Text(u"ghost"_s)}, {5, Text(u"x"_s)}}));
        QVERIFY_THROWS_EXCEPTION(CDaoException,
                                 AppendRow(db, u"nosuchtable"_s, {{0, Text(u"ghost"_s)}}));
        {
            CDaoTableDef tableDef(db);
            CDaoRecordset rs(db);
            QE_DAO(tableDef.Open(u"user"_s);
                   rs.Open(&tableDef, dbOpenDynaset, dbAppendOnly | dbInconsistent); rs.AddNew();
                   rs.SetFieldValue(0, u"never stored"_s));
        }
        QStringList rows;
        QE_DAO(for (const QString& table
                    : {u"score"_s, u"loginhistory"_s, u"user"_s}) rows
                   << fixture.Rows(table).value(0).join(u'|');
               QCOMPARE(fixture.Rows(u"user"_s).size(), 1));
        QCOMPARE(rows,
                 (QStringList{u"张三|2003001|%1|英文测试||42|||60|95"_s.arg(today),
                              u"张三|||超级用户||%1||用户登录"_s.arg(today), u"李四|||pw|"_s}));
        CDaoRecordset rs(db);
        QVERIFY(OpenScan(rs, Sql::ScanScores));
        QE_DAO(QCOMPARE(rs.GetFieldValue(9).kind, Kind::Int16));

        // Read by position, span by span in any order, a selection lists what
        // a scan of the same rows lists; rows stored after its count are not
        // in it.
        QStringList all;
        QE_DAO(CDaoTransaction filling(*db, CDaoTransaction::OnThrow::KeepDone); for (int i = 0;
                                                                                      i < 300;
                                                                                      ++i) {
            const QString name = i % 3 == 0 ? u"Li"_s : u"u%1"_s.arg(i);
            fixture.Insert(u"score"_s, {name, i % 6 == 0 ? u"01"_s : u"02"_s, {}, u"%1"_s.arg(i)});
            if (name == "Li"_L1 && i % 6 == 0)
                all.append(u"%1"_s.arg(i));
        } filling.Commit());
        CDaoSelection selection(db, u"score"_s, {{0, u"Li"_s}, {1, u"01"_s}});
        int count = 0;
        QE_DAO(count = selection.Count(); fixture.Insert(u"score"_s, {u"Li"_s, u"01"_s}));
        QCOMPARE(count, int(all.size()));
        QStringList read(count);
        // The last span first, then from the start, overlapping, past the end.
        for (const auto& [first, n] : {std::pair{40, 20}, {0, 7}, {7, 7}, {5, 30}, {14, 40}}) {
            QList<QList<CDaoFieldValue>> span;
            QE_DAO(span = selection.Read(first, n));
            QCOMPARE(span.size(), qMax(0, qMin(n, count - first)));
            for (int i = 0; i < span.size(); ++i)
                read[first + i] = VariantToText(span[i][3]);
        }
        QCOMPARE(read, all);
    }

    // A deletion pass that fails part-way (the engine refuses a row, or the
    // pass itself throws) keeps what it deleted before: nothing stays in an
    // open transaction.
    void deletionPassKeepsWhatItDeleted_data()
    {
        QTest::addColumn<int>("refuse"); // 0 nothing, 1 the engine, 2 the pass, 3 the engine
                                         // after the pass edited a1 instead of deleting it
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("left"); // names/field 1
        QTest::newRow("every row goes") << 0 << 300 << QString();
        QTest::newRow("the engine refuses a row") << 1 << 2 << u"bad,c/,"_s;
        QTest::newRow("the engine refuses a row after many") << 1 << 2500 << u"bad,c/,"_s;
        QTest::newRow("the pass fails between rows") << 2 << 2 << u"bad,c/,"_s;
        QTest::newRow("an edit during the pass survives its failure")
            << 3 << 2 << u"a1,bad,c/new,,"_s;
    }
    void deletionPassKeepsWhatItDeleted()
    {
        QFETCH(int, refuse);
        QFETCH(int, before);
        QFETCH(QString, left);
        CTestDatabase fixture(5); // the layer itself, on the tables without the lab's rules
        // The engine refuses to delete the user row named "bad".
        QE_DAO(if (refuse % 2) fixture.RefuseDeletions(fixture.Database(), u"\"user\""_s,
                                                       u"old.name = 'bad'"_s);
               CDaoTransaction filling(*fixture.Database(), CDaoTransaction::OnThrow::KeepDone);
               for (int i = 0; i < before; ++i) fixture.Insert(u"user"_s, {u"a%1"_s.arg(i)});
               fixture.Insert(u"user"_s, {u"bad"_s}); fixture.Insert(u"user"_s, {u"c"_s});
               filling.Commit());
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        int nDeletedCalls = 0;
        const QString message = Failure([&] {
            DeleteRows(
                rs,
                [refuse](CDaoRecordset& r) {
                    const QString name = VariantToText(r.GetFieldValue(0));
                    if (refuse == 2 && name == "bad"_L1)
                        throw CDaoException(u"row is protected"_s);
                    if (refuse == 3 && name == "a1"_L1)
                        EditCurrent(r, {{1, Text(u"new"_s)}});
                    return refuse != 3 || name != "a1"_L1;
                },
                [&nDeletedCalls] { ++nDeletedCalls; });
        });
        QVERIFY2(message.contains(u"row is protected"_s) == (refuse != 0), qPrintable(message));
        QCOMPARE(nDeletedCalls, before + (refuse ? 0 : 2) - (refuse == 3 ? 1 : 0));
        QVERIFY(!fixture.Database()->InTransaction());
        QString stored;
        QE_DAO(stored = Stored(fixture.Target(), Sql::ScanUsers, 0).join(u',') + u'/' +
                        Stored(fixture.Target(), Sql::ScanUsers, 1).join(u','));
        QCOMPARE(stored, left.isEmpty() ? u"/"_s : left);
    }

    // Each of two programs appending at once finds all its rows, in order.
    void twoProcessesAppendingLoseNoRow()
    {
        CTestDatabase fixture(5); // the layer itself, on the tables without the lab's rules
        const int nEach = 150;
        const QString target = fixture.IsPostgres()
                                   ? fixture.Target()
                                   : QFileInfo(fixture.Target()).absoluteFilePath();
        QProcess writers[2];
        for (int i = 0; i < 2; ++i)
            writers[i].start(QStringLiteral(QE_APPEND_WORKER),
                             {target, u"p%1"_s.arg(i + 1), QString::number(nEach)});
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(120000));
            QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                     writer.readAllStandardError().constData());
        }
        QStringList written, stored;
        for (int i = 0; i < 2 * nEach; ++i)
            written.append(u"p%1 %2"_s.arg(1 + i / nEach).arg(i % nEach));
        QE_DAO(for (const QStringList& row
                    : fixture.Rows(u"user"_s)) stored.append(row.mid(0, 2).join(u' ')));
        std::stable_sort(stored.begin(), stored.end(),
                         [](const QString& a, const QString& b) { return a.left(2) < b.left(2); });
        QCOMPARE(stored, written);
    }

    // The server restarts between two uses of the program's connection: the
    // next use opens the connection again and works. While the server is
    // away, a use reports why; after it is back, the next use works again.
    void lostServerConnectionComesBack()
    {
        if (qEnvironmentVariable("QE_TEST_ENGINE") != "postgresql"_L1)
            QSKIP("a server of its own for the PostgreSQL run");
        CTestCluster cluster;
        QVERIFY2(cluster.IsRunning(), qPrintable(cluster.Log()));
        CDaoDatabase db;
        QE_DAO(db.Open(cluster.Target()); CreateSchema(&db, {});
               AppendRow(&db, u"user"_s, {{0, Text(u"before"_s)}}));
        CDaoRecordset kept(&db);
        QVERIFY(OpenScan(kept, Sql::ScanUsers));

        QVERIFY2(cluster.Stop() && cluster.Start(), qPrintable(cluster.Log()));
        QE_DAO(AppendRow(&db, u"user"_s, {{0, Text(u"after restart"_s)}}));
        // A record set opened before the restart edits through the new session.
        QE_DAO(kept.MoveFirst(); EditCurrent(kept, {{1, Text(u"edited"_s)}}));

        QVERIFY2(cluster.Stop(), qPrintable(cluster.Log()));
        const QString message = Failure([&] {
            AppendRow(&db, u"user"_s, {{0, Text(u"while away"_s)}});
        });
        QVERIFY2(!message.isEmpty() && message != u"unknown database error"_s, qPrintable(message));
        QVERIFY2(cluster.Start(), qPrintable(cluster.Log()));
        QE_DAO(AppendRow(&db, u"user"_s, {{0, Text(u"back"_s)}});
               CDaoTransaction pass(db, CDaoTransaction::OnThrow::KeepDone);
               AppendRow(&db, u"user"_s, {{0, Text(u"in a pass"_s)}}); pass.Commit());
        QE_DAO(QCOMPARE(Stored(cluster.Target(), Sql::ScanUsers, 0),
                        (QStringList{u"before"_s, u"after restart"_s, u"back"_s, u"in a pass"_s}));
               QCOMPARE(Stored(cluster.Target(), Sql::ScanUsers, 1),
                        (QStringList{u"edited"_s, {}, {}, {}})));

        // The background worker's connection dies with the server as well:
        // a job that takes its failure in its stride (as the flush of the
        // kept results does) leaves it, and the next job opens a new one.
        CDaoWorker worker;
        const auto job = [&cluster, &worker] {
            auto answer = std::make_shared<QString>(u"no answer"_s);
            worker.Post(cluster.Target(), [answer](CDaoDatabase& own) {
                QSqlQuery query(own.Connection());
                *answer = query.exec(u"SELECT 'ran'"_s) && query.next() ? u"ran"_s : u"failed"_s;
            });
            return worker.Finish(20000) ? *answer : u"no answer"_s;
        };
        QCOMPARE(job(), u"ran"_s);
        QVERIFY2(cluster.Stop() && cluster.Start(), qPrintable(cluster.Log()));
        QVERIFY(job() != u"ran"_s);
        QCOMPARE(job(), u"ran"_s);
    }

    // A new database has its first super user, whose password is never kept
    // as it is; an existing one (any file, database or not) is left alone;
    // the same through the command line.
    void createDatabaseMakesTheFirstSuperUser()
    {
        // On SQLite the file must not be there yet; on PostgreSQL the
        // database must, without tables.
        std::unique_ptr<CTestDatabase> empty;
        QE_DAO(empty = std::make_unique<CTestDatabase>(false));
        const QString target = empty->IsPostgres() ? empty->Target() : u"made.mdb"_s;
        QString labAddress;
        QE_DAO(labAddress = CreateDatabase(target, u"root"_s, u"秘密 pw"_s, {}));
        QCOMPARE(labAddress.isEmpty(), !empty->IsPostgres());
        const QString owner = labAddress.isEmpty() ? target : labAddress;
        CDaoDatabase db;
        QE_DAO(db.Open(target));
        CDaoRecordset rs(&db);
        QVERIFY(OpenScan(rs, Sql::ScanSuperUsers));
        QE_DAO(QCOMPARE(ReadColumn(rs, 0), QStringList{u"root"_s});
               QVERIFY(ReadColumn(rs, 1).value(0) != u"秘密 pw"_s));
        QVERIFY(SuperAccepts(owner, u"秘密 pw"_s) && !SuperAccepts(owner, u"秘密 PW"_s));
        for (const QString& sql : {Sql::ScanUsers, Sql::ScanScores, Sql::ScanLoginHistory})
            QVERIFY2(OpenScan(rs, sql) && rs.IsEOF(), qPrintable(sql));
        QE_DAO(QCOMPARE(ReadSchemaVersion(db), NewestSchemaVersion()));

        QE_DAO(QVERIFY_THROWS_EXCEPTION(CDaoException, CreateDatabase(target, u"x"_s, u"pw"_s, {}));
               QCOMPARE(Stored(owner, Sql::ScanSuperUsers, 0), QStringList{u"root"_s}));
        WriteFile(u"notes.mdb"_s, "notes");
        QVERIFY_THROWS_EXCEPTION(CDaoException,
                                 CreateDatabase(u"notes.mdb"_s, u"x"_s, u"pw"_s, {}));
        QCOMPARE(ReadFile(u"notes.mdb"_s), QByteArray("notes"));

        // The command: a password the login box cannot take would lock every
        // teacher out.
        CDaoDatabase::SetTarget(u"cmd.mdb"_s);
        QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--create-database"_s, u"--super-user"_s,
                                           u"boss"_s, u"--password"_s, u"pw1"_s},
                                          {}),
                 0);
        QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--create-database"_s}, {}), 1);
        QE_DAO(QCOMPARE(Stored(u"cmd.mdb"_s, Sql::ScanSuperUsers, 0), QStringList{u"boss"_s}));
        QVERIFY(SuperAccepts(u"cmd.mdb"_s, u"pw1"_s));
        // Without options: "admin" with a random password.
        QCOMPARE(RunCreateDatabaseCommand(
                     {u"qe"_s, u"--database"_s, u"cmd2.mdb"_s, u"--create-database"_s}, {}),
                 0);
        QE_DAO(
            QCOMPARE(Stored(u"cmd2.mdb"_s, Sql::ScanSuperUsers, 0), QStringList{u"admin"_s});
            QVERIFY(PasswordHash::IsHash(Stored(u"cmd2.mdb"_s, Sql::ScanSuperUsers, 1).value(0))));
        QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--create-database"_s, u"--password"_s}, {}),
                 2);
        for (const auto& [password, code] : {std::pair{u"Teacher-2026"_s, 2}, {u"Teacher-20"_s, 0}})
            QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--database"_s, password + u".mdb"_s,
                                               u"--create-database"_s, u"--password"_s, password},
                                              {}),
                     code);
        QVERIFY(!QFile::exists(u"Teacher-2026.mdb"_s) &&
                SuperAccepts(u"Teacher-20.mdb"_s, u"Teacher-20"_s));
    }
};

QE_TEST_MAIN(TestDao)
#include "tst_dao.moc"
