#include "platform/ScriptedPlatform.h"
#include "tests/TestDatabase.h"
#include "tests/TestMain.h"
#include "users/Database.h"
#include "users/DatabaseSetup.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using Kind = CDaoFieldValue::Kind;

Q_DECLARE_METATYPE(CDaoFieldValue::Kind)

// Runs a block of database calls; an escaping exception fails the test with
// the engine's message instead of an anonymous "unhandled exception".
#define QE_DAO(block)                                                                              \
    do {                                                                                           \
        try {                                                                                      \
            block;                                                                                 \
        } catch (const CDaoException& e) {                                                         \
            QFAIL(qPrintable(u"CDaoException: "_s + e.GetErrorMessage()));                         \
        }                                                                                          \
    } while (false)

namespace {
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A table with one column of every declared type the layer knows.
void CreateKindsTable(CTestDatabase& fixture)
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
}

// Refuses, inside the engine, the deletion of the user row named "bad".
void ProtectUserNamedBad(CTestDatabase& fixture)
{
    CDaoDatabase* db = fixture.Database();
    if (fixture.IsPostgres()) {
        db->Execute(u"CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN RAISE EXCEPTION 'row is protected'; END $$"_s);
        db->Execute(u"CREATE TRIGGER protect BEFORE DELETE ON \"user\" FOR EACH ROW "
                    "WHEN (OLD.name = 'bad') EXECUTE FUNCTION refuse_delete()"_s);
    } else {
        db->Execute(u"CREATE TRIGGER protect BEFORE DELETE ON \"user\" WHEN old.name = 'bad' "
                    "BEGIN SELECT RAISE(ABORT, 'row is protected'); END"_s);
    }
}

QStringList Column(const QList<QStringList>& rows, int field)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts.append(row.value(field));
    return texts;
}

// A new, empty database on the test cluster for the tests of creation; it
// is dropped again with the object.
class CScratchPostgresDatabase
{
public:
    CScratchPostgresDatabase()
    {
        m_strAdmin = qEnvironmentVariable("QE_TEST_POSTGRES");
        m_strName = u"qe_made_%1"_s.arg(QCoreApplication::applicationPid());
        Admin(u"DROP DATABASE IF EXISTS %1"_s.arg(m_strName));
        Admin(u"CREATE DATABASE %1"_s.arg(m_strName));
    }
    ~CScratchPostgresDatabase()
    {
        try {
            Admin(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(m_strName));
        } catch (const CDaoException&) {
        }
    }
    QString Target() const
    {
        QUrl url(m_strAdmin);
        url.setPath(u'/' + m_strName);
        return url.toString();
    }

private:
    void Admin(const QString& sql) const
    {
        CDaoDatabase admin;
        admin.Open(m_strAdmin);
        admin.Execute(sql);
    }
    QString m_strAdmin;
    QString m_strName;
};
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

    void missingDatabaseFailsAndLeavesNoFile()
    {
        QVERIFY(!QFile::exists(u"user.mdb"_s));
        CDaoDatabase db;
        QVERIFY_THROWS_EXCEPTION(CDaoException, db.Open(u"user.mdb"_s));
        QVERIFY(!db.IsOpen());
        QVERIFY(!QFile::exists(u"user.mdb"_s));

        CScriptedPlatform platform;
        QCOMPARE(CDaoDatabase::DefaultTarget(), u"user.mdb"_s);
        QCOMPARE(OpenUserDatabase(), nullptr);
        QVERIFY(!QFile::exists(u"user.mdb"_s));
        QCOMPARE(platform.boxes.size(), 1);
        QVERIFY(platform.boxes[0].text.startsWith(u"错误信息:"_s));
        QVERIFY(platform.boxes[0].text.size() > u"错误信息:"_s.size());
        QCOMPARE(platform.boxes[0].caption, u"qe"_s);
        QCOMPARE(platform.boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    }

    void unreachableServerFails()
    {
        CDaoDatabase db;
        try {
            db.Open(u"postgresql://nobody:secret@127.0.0.1:1/none"_s);
            QFAIL("opened a server that is not there");
        } catch (const CDaoException& e) {
            QVERIFY(!e.GetErrorMessage().isEmpty());
        }
        QVERIFY(!db.IsOpen());
    }

    void fileThatIsNoDatabaseFails_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("chinese.txt is not a database\n").repeated(200);
        QTest::newRow("zero bytes page") << QByteArray(4096, '\0');
        QTest::newRow("damaged header") << QByteArray("SQLite format 3\0garbage", 24).repeated(100);
    }
    void fileThatIsNoDatabaseFails()
    {
        QFETCH(QByteArray, content);
        WriteFile(u"user.mdb"_s, content);
        CDaoDatabase db;
        QVERIFY_THROWS_EXCEPTION(CDaoException, db.Open(u"user.mdb"_s));
        QVERIFY(!db.IsOpen());
        QCOMPARE(ReadFile(u"user.mdb"_s), content);
        QFile::remove(u"user.mdb"_s);
    }

    void pathWithSpecialCharactersOpens()
    {
        QVERIFY(QDir().mkpath(u"lab #1 ?x"_s));
        const QString path = u"lab #1 ?x/用户.mdb"_s;
        QE_DAO(CreateDatabase(path, u"root"_s, u"pw"_s));
        CDaoDatabase db;
        QE_DAO(db.Open(path));
        CDaoRecordset rs(&db);
        QE_DAO(rs.Open(dbOpenDynaset, Sql::ScanSuperUsers));
        QCOMPARE(ReadColumn(rs, 0), QStringList{u"root"_s});
        QVERIFY(!QFile::exists(u"lab "_s));
    }

    void valueTextOfEveryColumnKind_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("written");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("16-bit integer") << 0 << u"-12"_s << Kind::Int16 << u"-12"_s;
        QTest::newRow("32-bit integer") << 1 << u"123456"_s << Kind::Int32 << u"123456"_s;
        QTest::newRow("float") << 2 << u"1.5"_s << Kind::Float << u"1.500000"_s;
        QTest::newRow("double") << 3 << u"2.25"_s << Kind::Double << u"2.250000"_s;
        QTest::newRow("currency") << 4 << u"1234.5"_s << Kind::Currency << u"1234.5"_s;
        QTest::newRow("date with a time of day")
            << 5 << u"2003-05-01 23:59:59"_s << Kind::Date << u"2003-05-01"_s;
        QTest::newRow("date at midnight")
            << 5 << u"2003-05-01 00:00:00"_s << Kind::Date << u"2003-05-01"_s;
        QTest::newRow("text kept as it is") << 6 << u" 文本 A "_s << Kind::Text << u" 文本 A "_s;
        QTest::newRow("digits in a text column") << 6 << u"007"_s << Kind::Text << u"007"_s;
        QTest::newRow("boolean true") << 7 << u"TRUE"_s << Kind::Bool << u"TRUE"_s;
        QTest::newRow("boolean false") << 7 << u"FALSE"_s << Kind::Bool << u"FALSE"_s;
        QTest::newRow("8-bit integer names VT_UI2") << 8 << u"200"_s << Kind::UInt8 << u"VT_UI2"_s;
        QTest::newRow("other type reads empty") << 9 << u"abc"_s << Kind::Null << QString();
    }
    void valueTextOfEveryColumnKind()
    {
        QFETCH(int, field);
        QFETCH(QString, written);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        CTestDatabase fixture;
        QE_DAO(CreateKindsTable(fixture));
        QE_DAO(AppendRow(fixture.Database(), u"kinds"_s,
                         {{field, CDaoFieldValue::FromText(written)}}));
        CDaoRecordset rs(fixture.Database());
        QE_DAO(rs.Open(dbOpenDynaset, u"SELECT * FROM kinds"_s));
        QCOMPARE(rs.GetFieldCount(), 10);
        QVERIFY(!rs.IsEOF());
        const CDaoFieldValue value = rs.GetFieldValue(field);
        QCOMPARE(value.kind, kind);
        QCOMPARE(VariantToText(value), text);
        // Every other column of the row was left null and reads empty.
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            if (i != field) {
                QVERIFY(rs.GetFieldValue(i).IsNull());
                QCOMPARE(VariantToText(rs.GetFieldValue(i)), QString());
            }
        }
    }

    void currencyFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C, no grouping") << QLocale::c() << u"1234567.25"_s;
        QTest::newRow("German comma")
            << QLocale(QLocale::German, QLocale::Germany) << u"1234567,25"_s;
    }
    void currencyFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        CTestDatabase fixture;
        QE_DAO(CreateKindsTable(fixture));
        QE_DAO(AppendRow(fixture.Database(), u"kinds"_s,
                         {{4, CDaoFieldValue::FromText(u"1234567.25"_s)}}));
        QLocale::setDefault(locale);
        CDaoRecordset rs(fixture.Database());
        QE_DAO(rs.Open(dbOpenDynaset, u"SELECT * FROM kinds"_s));
        QCOMPARE(VariantToText(rs.GetFieldValue(4)), text);
    }

    void errorValueReadsVtError()
    {
        QCOMPARE(VariantToText({Kind::Error, QVariant(42)}), u"VT_ERROR"_s);
        QCOMPARE(VariantToText({}), QString());
    }

    void scanOrderIsInsertionOrder()
    {
        CTestDatabase fixture;
        QStringList names;
        QE_DAO(for (int i = 0; i < 40; ++i) {
            names.append(u"n%1"_s.arg((i * 17) % 40));
            fixture.Insert(u"user"_s, {names.last()});
        });
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        QE_DAO(QCOMPARE(ReadColumn(rs, 0), names));

        // An edited row keeps its place (PostgreSQL moves it in its heap),
        // and a deleted name leaves the others in order.
        QE_DAO(rs.MoveFirst(); EditCurrent(rs, {{0, CDaoFieldValue::FromText(u"edited"_s)}});
               QVERIFY(SeekNext(rs, 0, names[5])); rs.Delete(););
        names[0] = u"edited"_s;
        names.removeAt(5);
        names.append(u"last"_s);
        QE_DAO(fixture.Insert(u"user"_s, {u"last"_s}));
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        QE_DAO(QCOMPARE(ReadColumn(rs, 0), names));
    }

    void firstOfTwoEqualNamesIsFound()
    {
        CTestDatabase fixture;
        QE_DAO(fixture.Insert(u"user"_s, {u"bob"_s, u"一班"_s});
               fixture.Insert(u"user"_s, {u"amy"_s, u"二班"_s});
               fixture.Insert(u"user"_s, {u"bob"_s, u"三班"_s}));
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        QE_DAO(QVERIFY(SeekNext(rs, 0, u"bob"_s));
               QCOMPARE(VariantToText(rs.GetFieldValue(1)), u"一班"_s);
               // Going on from the next row reaches the second one.
               rs.MoveNext(); QVERIFY(SeekNext(rs, 0, u"bob"_s));
               QCOMPARE(VariantToText(rs.GetFieldValue(1)), u"三班"_s); rs.MoveNext();
               QVERIFY(!SeekNext(rs, 0, u"bob"_s)); QVERIFY(rs.IsEOF()));
    }

    void nameComparisonIsExact_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("found");
        QTest::newRow("same case") << u"Bob"_s << u"1"_s;
        QTest::newRow("other case") << u"bob"_s << QString();
        QTest::newRow("with its trailing space") << u"bob "_s << u"2"_s;
        QTest::newRow("trailing space added") << u"Bob "_s << QString();
        QTest::newRow("leading space added") << u" Bob"_s << QString();
        QTest::newRow("all capitals") << u"BOB"_s << QString();
    }
    void nameComparisonIsExact()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, found);
        CTestDatabase fixture;
        QE_DAO(fixture.Insert(u"user"_s, {u"Bob"_s, u"1"_s});
               fixture.Insert(u"user"_s, {u"bob "_s, u"2"_s}));
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        QE_DAO(const bool bFound = SeekNext(rs, 0, wanted); QCOMPARE(bFound, !found.isEmpty());
               if (bFound) QCOMPARE(VariantToText(rs.GetFieldValue(1)), found););
    }

    void appendSetsOnlyTheNamedFields()
    {
        CTestDatabase fixture;
        CDaoDatabase* db = fixture.Database();
        const QDate before = QDate::currentDate();
        QE_DAO(QVERIFY(AppendRow(db, u"score"_s,
                                 {{0, CDaoFieldValue::FromText(u"张三"_s)},
                                  {1, CDaoFieldValue::FromText(u"2003001"_s)},
                                  {3, CDaoFieldValue::FromText(u"英文测试"_s)},
                                  {5, CDaoFieldValue::FromText(u"42"_s)},
                                  {8, CDaoFieldValue::FromText(u"60"_s)},
                                  {9, CDaoFieldValue::FromInt16(95)}}));
               QVERIFY(AppendRow(db, u"loginhistory"_s,
                                 {{0, CDaoFieldValue::FromText(u"张三"_s)},
                                  {3, CDaoFieldValue::FromText(u"超级用户"_s)},
                                  {7, CDaoFieldValue::FromText(u"用户登录"_s)}}));
               QVERIFY(AppendRow(db, u"user"_s,
                                 {{3, CDaoFieldValue::FromText(u"pw"_s)},
                                  {0, CDaoFieldValue::FromText(u"李四"_s)}})));
        const QDate after = QDate::currentDate();
        QList<QStringList> score, history, users;
        QE_DAO(score = fixture.Rows(u"score"_s); history = fixture.Rows(u"loginhistory"_s);
               users = fixture.Rows(u"user"_s));

        QCOMPARE(score.size(), 1);
        const QDate scoreDate = QDate::fromString(score[0][2], u"yyyy-MM-dd"_s);
        QVERIFY2(scoreDate >= before && scoreDate <= after, qPrintable(score[0][2]));
        score[0][2].clear();
        QCOMPARE(score[0], (QStringList{u"张三"_s,
                                        u"2003001"_s,
                                        {},
                                        u"英文测试"_s,
                                        {},
                                        u"42"_s,
                                        {},
                                        {},
                                        u"60"_s,
                                        u"95"_s}));
        CDaoRecordset rs(db);
        QVERIFY(OpenScan(rs, Sql::ScanScores));
        QE_DAO(QCOMPARE(rs.GetFieldValue(9).kind, Kind::Int16));

        QCOMPARE(history.size(), 1);
        const QDate loginDate = QDate::fromString(history[0][5], u"yyyy-MM-dd"_s);
        QVERIFY2(loginDate >= before && loginDate <= after, qPrintable(history[0][5]));
        history[0][5].clear();
        QCOMPARE(history[0],
                 (QStringList{u"张三"_s, {}, {}, u"超级用户"_s, {}, {}, {}, u"用户登录"_s}));

        QCOMPARE(users, (QList<QStringList>{{u"李四"_s, {}, {}, u"pw"_s, {}}}));
    }

    void editAndDeleteOfTheCurrentRow()
    {
        CTestDatabase fixture;
        QE_DAO(
            for (const QString& name
                 : {u"a"_s, u"b"_s, u"c"_s})
                fixture.Insert(u"user"_s, {name, u"班"_s, u"1"_s, name + u"pw"_s, u"普通用户"_s}));
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        QE_DAO(QVERIFY(SeekNext(rs, 0, u"b"_s));
               EditCurrent(rs, {{1, CDaoFieldValue::FromText(u"新班"_s)},
                                {3, CDaoFieldValue::FromText(u"new"_s)}});
               // The record set shows the stored values at once.
               QCOMPARE(VariantToText(rs.GetFieldValue(3)), u"new"_s));
        QList<QStringList> rows;
        QE_DAO(rows = fixture.Rows(u"user"_s));
        QCOMPARE(rows, (QList<QStringList>{{u"a"_s, u"班"_s, u"1"_s, u"apw"_s, u"普通用户"_s},
                                           {u"b"_s, u"新班"_s, u"1"_s, u"new"_s, u"普通用户"_s},
                                           {u"c"_s, u"班"_s, u"1"_s, u"cpw"_s, u"普通用户"_s}}));

        QE_DAO(rs.MoveFirst(); QVERIFY(SeekNext(rs, 0, u"b"_s)); rs.Delete());
        QVERIFY_THROWS_EXCEPTION(CDaoException, rs.GetFieldValue(0));
        QE_DAO(rs.MoveNext(); QCOMPARE(VariantToText(rs.GetFieldValue(0)), u"c"_s);
               rows = fixture.Rows(u"user"_s));
        QCOMPARE(Column(rows, 0), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(rows[1][3], u"cpw"_s);
    }

    void deleteAndMoveNextOverAWholeTable_data()
    {
        QTest::addColumn<int>("modulus");
        QTest::addColumn<int>("expected");
        QTest::newRow("every row") << 1 << 300;
        QTest::newRow("every third row") << 3 << 100;
    }
    void deleteAndMoveNextOverAWholeTable()
    {
        QFETCH(int, modulus);
        QFETCH(int, expected);
        CTestDatabase fixture;
        QStringList kept;
        QE_DAO(for (int i = 0; i < 300; ++i) {
            fixture.Insert(u"score"_s, {u"u%1"_s.arg(i)});
            if (i % modulus != 0)
                kept.append(u"u%1"_s.arg(i));
        });
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanScores));
        int nCalls = 0;
        int nDeleted = 0;
        QE_DAO(nDeleted = DeleteRows(
                   rs,
                   [modulus](CDaoRecordset& r) {
                       return VariantToText(r.GetFieldValue(0)).mid(1).toInt() % modulus == 0;
                   },
                   [&nCalls] { ++nCalls; }));
        QCOMPARE(nDeleted, expected);
        QCOMPARE(nCalls, expected);
        QVERIFY(rs.IsEOF());
        QVERIFY(!fixture.Database()->InTransaction());
        QE_DAO(QCOMPARE(Column(fixture.Rows(u"score"_s), 0), kept));
    }

    void failedAppendStoresNothing()
    {
        CTestDatabase fixture;
        CDaoDatabase* db = fixture.Database();
        // A field past the end of the table fails before the store.
        QVERIFY_THROWS_EXCEPTION(CDaoException,
                                 AppendRow(db, u"user"_s,
                                           {{0, CDaoFieldValue::FromText(u"ghost"_s)},
                                            {5, CDaoFieldValue::FromText(u"x"_s)}}));
        {
            CDaoTableDef tableDef(db);
            CDaoRecordset rs(db);
            QE_DAO(tableDef.Open(u"user"_s);
                   rs.Open(&tableDef, dbOpenDynaset, dbAppendOnly | dbInconsistent); rs.AddNew();
                   rs.SetFieldValue(0, u"never stored"_s));
        }
        QVERIFY_THROWS_EXCEPTION(
            CDaoException,
            AppendRow(db, u"nosuchtable"_s, {{0, CDaoFieldValue::FromText(u"ghost"_s)}}));
        QE_DAO(QCOMPARE(fixture.Rows(u"user"_s), QList<QStringList>()));
        // The database is still usable afterwards.
        QE_DAO(QVERIFY(AppendRow(db, u"user"_s, {{0, CDaoFieldValue::FromText(u"real"_s)}}));
               QCOMPARE(Column(fixture.Rows(u"user"_s), 0), QStringList{u"real"_s}));
    }

    void errorPartWayKeepsWhatWasDeleted_data()
    {
        QTest::addColumn<bool>("engineRefuses");
        QTest::newRow("the engine refuses a row") << true;
        QTest::newRow("the pass fails between rows") << false;
    }
    void errorPartWayKeepsWhatWasDeleted()
    {
        QFETCH(bool, engineRefuses);
        CTestDatabase fixture;
        QE_DAO(if (engineRefuses) ProtectUserNamedBad(fixture);
               for (const QString& name
                    : {u"a"_s, u"b"_s, u"bad"_s, u"c"_s}) fixture.Insert(u"user"_s, {name}));
        CDaoRecordset rs(fixture.Database());
        QVERIFY(OpenScan(rs, Sql::ScanUsers));
        QString message;
        int nDeletedCalls = 0;
        try {
            DeleteRows(
                rs,
                [engineRefuses](CDaoRecordset& r) {
                    if (!engineRefuses && VariantToText(r.GetFieldValue(0)) == "bad"_L1)
                        throw CDaoException(u"row is protected"_s);
                    return true;
                },
                [&nDeletedCalls] { ++nDeletedCalls; });
        } catch (const CDaoException& e) {
            message = e.GetErrorMessage();
        }
        QVERIFY2(message.contains(u"row is protected"_s), qPrintable(message));
        QCOMPARE(nDeletedCalls, 2);
        QVERIFY(!fixture.Database()->InTransaction());
        // Seen from another connection: the deletions were committed.
        CDaoDatabase other;
        QE_DAO(other.Open(fixture.Target()));
        CDaoRecordset check(&other);
        QVERIFY(OpenScan(check, Sql::ScanUsers));
        QE_DAO(QCOMPARE(ReadColumn(check, 0), (QStringList{u"bad"_s, u"c"_s})));
    }

    void twoProcessesAppendingLoseNoRow()
    {
        CTestDatabase fixture;
        const int nEach = 150;
        const QString target = fixture.IsPostgres()
                                   ? fixture.Target()
                                   : QFileInfo(fixture.Target()).absoluteFilePath();
        QProcess first;
        QProcess second;
        first.start(QStringLiteral(QE_APPEND_WORKER), {target, u"p1"_s, QString::number(nEach)});
        second.start(QStringLiteral(QE_APPEND_WORKER), {target, u"p2"_s, QString::number(nEach)});
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0,
                 first.readAllStandardError().constData());
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
                 second.readAllStandardError().constData());
        QList<QStringList> rows;
        QE_DAO(rows = fixture.Rows(u"user"_s));
        QCOMPARE(rows.size(), 2 * nEach);
        // Each writer's rows are all there, in the order it wrote them.
        for (const QString& tag : {u"p1"_s, u"p2"_s}) {
            QStringList numbers;
            for (const QStringList& row : rows) {
                if (row[0] == tag)
                    numbers.append(row[1]);
            }
            QStringList expected;
            for (int i = 0; i < nEach; ++i)
                expected.append(QString::number(i));
            QCOMPARE(numbers, expected);
        }
    }

    void createDatabaseRefusesAnExistingOne()
    {
        CTestDatabase fixture;
        QE_DAO(fixture.Insert(u"user"_s, {u"keep"_s}));
        QVERIFY_THROWS_EXCEPTION(CDaoException,
                                 CreateDatabase(fixture.Target(), u"admin"_s, u"pw"_s));
        QE_DAO(QCOMPARE(Column(fixture.Rows(u"user"_s), 0), QStringList{u"keep"_s});
               QCOMPARE(fixture.Rows(u"supperuser"_s), QList<QStringList>()));
        if (!fixture.IsPostgres()) {
            // Any existing file is left alone, database or not.
            WriteFile(u"notes.mdb"_s, "notes");
            QVERIFY_THROWS_EXCEPTION(CDaoException,
                                     CreateDatabase(u"notes.mdb"_s, u"admin"_s, u"pw"_s));
            QCOMPARE(ReadFile(u"notes.mdb"_s), QByteArray("notes"));
        }
    }

    void createDatabaseMakesTheFirstSuperUser()
    {
        const bool bPostgres = qEnvironmentVariable("QE_TEST_ENGINE") == "postgresql"_L1;
        std::unique_ptr<CScratchPostgresDatabase> scratch;
        QString target = u"made.mdb"_s;
        QE_DAO(if (bPostgres) {
            scratch = std::make_unique<CScratchPostgresDatabase>();
            target = scratch->Target();
        });
        QE_DAO(CreateDatabase(target, u"root"_s, u"秘密 pw"_s));
        CDaoDatabase db;
        QE_DAO(db.Open(target));
        CDaoRecordset rs(&db);
        QVERIFY(OpenScan(rs, Sql::ScanSuperUsers));
        QE_DAO(QCOMPARE(ReadColumn(rs, 0), QStringList{u"root"_s});
               QCOMPARE(ReadColumn(rs, 1), QStringList{u"秘密 pw"_s}));
        for (const QString& sql : {Sql::ScanUsers, Sql::ScanScores, Sql::ScanLoginHistory}) {
            QVERIFY(OpenScan(rs, sql));
            QVERIFY(rs.IsEOF());
        }
        QSqlQuery version(db.Connection());
        QVERIFY(version.exec(u"SELECT version FROM schema_version"_s));
        QVERIFY(version.next());
        QCOMPARE(version.value(0).toInt(), 1);
    }

    void createDatabaseCommand()
    {
        CDaoDatabase::SetTarget(u"cmd.mdb"_s);
        QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--create-database"_s, u"--super-user"_s,
                                           u"boss"_s, u"--password"_s, u"pw1"_s}),
                 0);
        QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--create-database"_s}), 1);
        CDaoDatabase db;
        QE_DAO(db.Open(u"cmd.mdb"_s));
        CDaoRecordset rs(&db);
        QVERIFY(OpenScan(rs, Sql::ScanSuperUsers));
        QE_DAO(QCOMPARE(ReadColumn(rs, 0), QStringList{u"boss"_s});
               QCOMPARE(ReadColumn(rs, 1), QStringList{u"pw1"_s}));

        // Without options: "admin" with a random eight-digit password.
        QCOMPARE(RunCreateDatabaseCommand(
                     {u"qe"_s, u"--database"_s, u"cmd2.mdb"_s, u"--create-database"_s}),
                 0);
        CDaoDatabase db2;
        QE_DAO(db2.Open(u"cmd2.mdb"_s));
        CDaoRecordset rs2(&db2);
        QVERIFY(OpenScan(rs2, Sql::ScanSuperUsers));
        QE_DAO(
            QCOMPARE(ReadColumn(rs2, 0), QStringList{u"admin"_s}); QVERIFY(
                QRegularExpression(u"^[0-9]{8}$"_s).match(ReadColumn(rs2, 1).value(0)).hasMatch()));
        QCOMPARE(RunCreateDatabaseCommand({u"qe"_s, u"--create-database"_s, u"--password"_s}), 2);
    }

    void defaultTargetPrecedence()
    {
        const QByteArray saved = qgetenv("QE_DATABASE");
        qunsetenv("QE_DATABASE");
        QCOMPARE(CDaoDatabase::DefaultTarget(), u"user.mdb"_s);
        qputenv("QE_DATABASE", "postgresql://lab@server/qe");
        QCOMPARE(CDaoDatabase::DefaultTarget(), u"postgresql://lab@server/qe"_s);
        CDaoDatabase::SetTarget(u"other.mdb"_s);
        QCOMPARE(CDaoDatabase::DefaultTarget(), u"other.mdb"_s);
        if (saved.isNull())
            qunsetenv("QE_DATABASE");
        else
            qputenv("QE_DATABASE", saved);
    }

    void commandGuardNeedsTheConnection()
    {
        CScriptedPlatform platform;
        QVERIFY(!CommandGuard());
        QCOMPARE(platform.boxes.size(), 1);
        QCOMPARE(platform.boxes[0].text, u"数据库未正确连接!操作无法进行!"_s);
        QCOMPARE(platform.boxes[0].caption, u"qe"_s);
        QCOMPARE(platform.boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
        {
            CTestDatabase fixture;
            QVERIFY(CommandGuard());
            QCOMPARE(platform.boxes.size(), 1);
        }
        QCOMPARE(ActiveDatabase(), nullptr);
    }

    void scanRefusesOtherQueries()
    {
        CTestDatabase fixture;
        CScriptedPlatform platform;
        CDaoRecordset rs(fixture.Database());
        QVERIFY(!OpenScan(rs, u"SELECT * FROM user WHERE name = 'x'"_s));
        QVERIFY(!OpenScan(rs, u"SELECT * FROM nosuchtable"_s));
        QCOMPARE(platform.boxes.size(), 2);
        QVERIFY(platform.boxes[1].text.startsWith(u"错误信息:"_s));
        QVERIFY(!rs.IsOpen());
    }
};

QE_TEST_MAIN(TestDao)
#include "tst_dao.moc"
