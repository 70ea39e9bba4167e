#pragma once

#include "platform/DaoException.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQuery;

// A small data-access layer in the manner of DAO over Qt SQL, on SQLite or
// PostgreSQL. Fields are addressed by position in the table's column order;
// every table carries a hidden surrogate key as its last column, which
// identifies the current row for edit and delete and is never a field.
// Every failure throws CDaoException with the engine's message.

// Open types and options, with the DAO values.
enum : int {
    dbOpenDynaset = 2,
    dbAppendOnly = 8,
    dbInconsistent = 16,
};

// A field value that keeps the kind of its column.
struct CDaoFieldValue
{
    enum class Kind { Null, Int16, Int32, Float, Double, Currency, Date, Text, Bool, UInt8, Error };

    Kind kind = Kind::Null;
    QVariant value; // qint16/qint32/float/double/QDateTime/QString/bool/quint8; currency as double

    static CDaoFieldValue FromText(const QString& text) { return {Kind::Text, text}; }
    static CDaoFieldValue FromInt16(qint16 number)
    {
        return {Kind::Int16, QVariant::fromValue(number)};
    }
    bool IsNull() const { return kind == Kind::Null; }
};

class CDaoDatabase
{
public:
    CDaoDatabase();
    ~CDaoDatabase(); // closes
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens the database named by target: a postgresql://user:password@host:port/db
    // address, or a SQLite file name (opened read-write, never created).
    void Open(const QString& target);
    void Close();
    bool IsOpen() const;
    // The session's own address: another connection to it opens the same
    // database as the same account.
    QString Target() const;

    // A server database's accounts: the session goes on as user (the
    // session opened on user with password, then the old one closed), or
    // back to the account Open was given (opened at its next use, so that
    // signing out waits for no server). A refused sign-in throws and leaves
    // the session as it was. Not inside a transaction. Settings given are
    // the new session's from its start (see WithSessionSettings).
    void SignIn(const QString& user, const QString& password,
                const QList<std::pair<QString, QString>>& settings = {});
    void SignOut();
    bool IsSignedIn() const;
    // The account the session runs as (a server database; empty for a file).
    QString SessionUser() const;
    // The session's account has a new password: further connections use it.
    void SetSessionPassword(const QString& password);

    // Where the program's database lives: the --database option given to
    // SetTarget, else QE_DATABASE, else "user.mdb" in the working directory.
    static QString DefaultTarget();
    // True for a PostgreSQL address, false for a database file.
    static bool IsServerTarget(const QString& target);
    static void SetTarget(const QString& target);
    // A server target whose sessions start with the settings (name, value)
    // given, above the ones the role keeps for itself (ALTER ROLE … SET);
    // a file's target as it is.
    static QString WithSessionSettings(const QString& target,
                                       const QList<std::pair<QString, QString>>& settings);
    // How long a SQLite write waits for another program's lock before it
    // fails with "database is locked"; taken by each Open.
    static void SetBusyTimeout(int milliseconds);

    // One transaction for passes over many rows. On SQLite it takes the
    // write lock at its start (waiting up to the busy timeout). A commit
    // that fails rolls the transaction back, so no lock is kept, and throws.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement of our own (schema, setup), never one with input in it.
    void Execute(const QString& sql);
    // The statement prepared on this session for sql, prepared at its first
    // use and kept until the session ends, so that the engine plans it once;
    // every use runs it to its end (finish()) before the next one. Throws
    // CDaoException when it cannot be prepared.
    QSqlQuery& Prepared(const QString& sql) const;

    QSqlDatabase Connection() const;
    bool IsPostgres() const;
    // Column names of a table in order, the hidden key last.
    QStringList Columns(const QString& table) const;
    // Value kinds of a table's columns (without the key), from the declared types.
    QList<CDaoFieldValue::Kind> ColumnKinds(const QString& table) const;

private:
    friend class CDaoPages;
    friend class CDaoRecordset;
    friend class CDaoSelection;
    // Runs one use of the connection. A PostgreSQL connection that was lost
    // (the server restarted) is opened again before the use, or, when the
    // use finds it lost, once after it, and the use runs again; outside a
    // transaction nothing of the failed try reached the server.
    template <class Use> decltype(auto) Run(Use&& use) const
    {
        Reconnect();
        try {
            return use();
        } catch (const CDaoException&) {
            if (!Recover())
                throw;
        }
        return use();
    }
    void SwitchTo(const QString& target);
    // Opens a lost PostgreSQL connection again; throws when it cannot.
    void Reconnect() const;
    // After a failed use: true when the connection had been lost and is open
    // again, so the use may be repeated.
    bool Recover() const;
    // Changes whenever the connection was opened again: statements prepared
    // before belong to the old session.
    int Generation() const;

    // Deletes one row by its hidden key; see DaoDatabase.cpp for how a
    // failure inside a transaction keeps the rows deleted before it.
    void DeleteRow(const QString& table, qint64 key);
    void DeleteOneRow(const QString& table, qint64 key);
    // Ends the span of deletions that a failed deletion would restore.
    void EndDeleteWindow();

    struct Private;
    Private* d;
};

class CDaoTableDef
{
public:
    explicit CDaoTableDef(CDaoDatabase* db);
    ~CDaoTableDef();
    void Open(const QString& table);
    void Close();
    bool IsOpen() const;
    QString Name() const;
    CDaoDatabase* Database() const { return m_pDatabase; }

private:
    CDaoDatabase* m_pDatabase;
    QString m_strName;
    bool m_bOpen = false;
};

class CDaoRecordset
{
public:
    explicit CDaoRecordset(CDaoDatabase* db);
    ~CDaoRecordset(); // closes
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // Opens "SELECT * FROM table" as a dynaset: the rows in key order. The
    // rows are read a page at a time as the record set moves, so a scan
    // holds one page in memory and no read lock between two moves; rows
    // that others store or delete meanwhile show when the scan reaches them.
    void Open(int nOpenType, const QString& sql, int nOptions = 0);
    // Opens on a table definition, e.g. append-only (dbAppendOnly | dbInconsistent).
    void Open(CDaoTableDef* tableDef, int nOpenType = dbOpenDynaset, int nOptions = 0);
    void Close();
    bool IsOpen() const;
    CDaoDatabase* Database() const;

    bool IsEOF() const;
    // On an empty record set MoveFirst and MoveLast leave it at end-of-file.
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    int GetFieldCount() const;

    // The hidden key of the current record.
    qint64 GetRowKey() const;
    // Moves to the record with the given hidden key; false, at end-of-file,
    // when the record set holds none.
    bool FindKey(qint64 key);
    // Hands each(value) the value of field `index` of every record, in the
    // walk's order, as GetFieldValue gives it, read with pause() between
    // large pages; the current record stays. Nothing but a page is held, so
    // a long table costs the caller's own list alone.
    void ReadField(int index, const std::function<void(const CDaoFieldValue&)>& each,
                   const std::function<void()>& pause = {});
    // The hidden key of the row last stored by Update (added or edited).
    qint64 GetLastModifiedKey() const;

    CDaoFieldValue::Kind GetFieldKind(int index) const;
    // From the current record on, moves to the first record in key order
    // whose text field `index` equals text exactly (case and spaces count; a
    // null field equals the empty text). The engine finds it through the
    // column's index. False, at end-of-file, when there is none. Throws for
    // a field that is not text.
    bool FindNext(int index, const QString& text);

    CDaoFieldValue GetFieldValue(int index) const;
    void SetFieldValue(int index, const QString& text);
    void SetFieldValue(int index, const CDaoFieldValue& value);

    void AddNew();
    void Edit();
    void Update();
    void Delete();

private:
    struct Private;
    Private* d;
};
