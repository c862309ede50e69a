/*
 * Decides which database a run uses and turns a target into text for storage and messages. A
 * "--db" or SOMRAT_DB address is parsed by parseDbUrl and kept in one process-wide override, which
 * configuredDbTarget prefers over section [database] of "list.ini"; initDbTarget must therefore
 * run before the first configuredDbTarget call for the command line to count. addressShown and the
 * fault checks keep any password typed into an address out of the messages they build.
 * testServerConnection opens a throwaway named connection, runs one query and removes it again.
 */
#include "db/dbtarget.h"

#include "app/error.h"
#include "app/inifile.h"
#include "db/database.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
std::optional<DbTarget> &overrideTarget()
{
    // Empty until initDbTarget or setDbTargetOverride fills it; while empty, configuredDbTarget
    // falls back to "list.ini".
    static std::optional<DbTarget> t;
    return t;
}

const QString kSection = QStringLiteral("database");
} // namespace

QString DbTarget::url() const
{
    if (!isServer())
        return QStringLiteral("sqlite");
    QString r = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        r += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    r += host;
    if (port > 0)
        r += QLatin1Char(':') + QString::number(port);
    if (!dbname.isEmpty())
        r += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(dbname));
    return r;
}

QString DbTarget::describe() const
{
    if (!isServer())
        return QStringLiteral("файл базы данных программы");
    // The defaults are spelled out for the user: an empty host shows as localhost and port 0 as
    // 5432.
    QString r = QStringLiteral("сервер PostgreSQL ") + (host.isEmpty() ? QStringLiteral("localhost") : host) +
                QLatin1Char(':') + QString::number(port > 0 ? port : 5432);
    if (!dbname.isEmpty())
        r += QStringLiteral(", база данных «") + dbname + QStringLiteral("»");
    if (!user.isEmpty())
        r += QStringLiteral(", пользователь «") + user + QStringLiteral("»");
    return r;
}

QString addressShown(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype scheme = t.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return {}; // no address at all: it may as well be a password typed in the wrong place
    qsizetype end = scheme + 3;
    while (end < t.size() && !QStringLiteral(":@/?#").contains(t[end]))
        ++end;
    return t.left(end) + (end < t.size() ? QStringLiteral("…") : QString());
}

namespace {

// A password typed into the address in any form: "user:password@" (the password may hold "/", "#"
// or "?" that break the address apart), or a parameter that names one ("password", "sslpassword",
// also percent-encoded) after "?" or "#".
bool holdsPassword(const QString &address, const QUrl &url)
{
    if (!url.password().isEmpty())
        return true;
    // The raw text is checked as well, because a password holding "/", "#" or "?" splits the
    // address so that QUrl reports no password. A ":" after the scheme and before the last "@"
    // means "user:password@"; the port's ":" in "user@srv:5432" comes after the "@" and is not
    // counted.
    const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const qsizetype colon = address.indexOf(QLatin1Char(':'), start);
    if (at > start && colon >= 0 && colon < at)
        return true;
    // The tail is decoded first, so a parameter name written with percent escapes is still caught.
    const qsizetype rest = address.indexOf(QRegularExpression(QStringLiteral("[?#]")), start);
    return rest >= 0 && QUrl::fromPercentEncoding(address.mid(rest).toUtf8())
                            .contains(QLatin1String("password"), Qt::CaseInsensitive);
}

// What is wrong with an address of the server: empty when nothing.
QString serverAddressFault(const QString &address, const QUrl &url)
{
    // Checked before the "?"/"#" rule, so an address with a password parameter gets the message
    // about the password.
    if (holdsPassword(address, url))
        return QStringLiteral("пароль не указывается в адресе — он берется из файла ~/.pgpass или переменной "
                              "PGPASSWORD");
    if (url.hasQuery() || url.hasFragment() || address.contains(QLatin1Char('?')) || address.contains(QLatin1Char('#')))
        return QStringLiteral("параметры после «?» и части после «#» в адресе не принимаются");
    if (!url.isValid())
        return QStringLiteral("адрес записан с ошибкой: неверный порт или недопустимые знаки в имени сервера, "
                              "пользователя или базы данных (знаки «/», «?», «#», «@» в имени записывают как %2F, "
                              "%3F, %23, %40)");
    if (url.port(0) < 0 || url.port(0) > 65535)
        return QStringLiteral("неверный порт");
    QString path = url.path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.contains(QLatin1Char('/')))
        return QStringLiteral("лишние части после имени базы данных");
    if (path.contains(QLatin1Char('@')))
        return QStringLiteral("знак «@» стоит в имени базы данных; имя пользователя со знаком «/» записывают с %2F "
                              "вместо этого знака");
    return {};
}

} // namespace

std::optional<DbTarget> parseDbUrl(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    // Every refusal goes through here, so no message repeats more of the address than addressShown
    // allows.
    auto fail = [&](const QString &why) -> std::optional<DbTarget> {
        // Only the beginning of the address is repeated: messages end up in logs.
        const QString shown = addressShown(t);
        if (error)
            *error = QStringLiteral("Неверный адрес базы данных%1: %2. Ожидается "
                                    "postgresql://пользователь@сервер:порт/база или sqlite")
                         .arg(shown.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(shown), why);
        return std::nullopt;
    };
    // "sqlite" in any case gives the default target, the program's file.
    if (t.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return DbTarget{};
    const QUrl url(t, QUrl::StrictMode);
    // Without "://" the index is -1, clamped to 0, so the scheme is empty and the address is
    // refused.
    const QString scheme = t.left(std::max<qsizetype>(0, t.indexOf(QLatin1String("://")))).toLower();
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))
        return fail(QStringLiteral("это не адрес сервера PostgreSQL"));
    if (const QString fault = serverAddressFault(t, url); !fault.isEmpty())
        return fail(fault);
    DbTarget r;
    r.driver = DbTarget::Driver::Postgres;
    r.host = url.host();
    r.user = url.userName();
    r.port = url.port(0);
    r.dbname = url.path().mid(url.path().startsWith(QLatin1Char('/')) ? 1 : 0);
    return r;
}

DbTarget readIniTarget()
{
    const IniFile ini = programIni();
    DbTarget r;
    const QString driver = ini.value(kSection, QStringLiteral("driver")).trimmed().toLower();
    // Any other driver value, an empty one included, leaves the file target.
    if (driver != QLatin1String("postgresql") && driver != QLatin1String("postgres"))
        return r;
    r.driver = DbTarget::Driver::Postgres;
    r.host = ini.value(kSection, QStringLiteral("host")).trimmed();
    // A port that is not a number reads as 0 through toInt, and one out of range is reset to 0:
    // both mean the default port.
    r.port = ini.value(kSection, QStringLiteral("port")).trimmed().toInt();
    if (r.port < 0 || r.port > 65535)
        r.port = 0;
    r.dbname = ini.value(kSection, QStringLiteral("dbname")).trimmed();
    r.user = ini.value(kSection, QStringLiteral("user")).trimmed();
    return r;
}

bool writeIniTarget(const DbTarget &t)
{
    IniFile ini = programIni();
    // The && chain stops at the first key that fails, leaving the later keys as they were. Port 0
    // is written empty, which readIniTarget reads back as 0.
    return ini.setValue(kSection, QStringLiteral("driver"),
                        t.isServer() ? QStringLiteral("postgresql") : QStringLiteral("sqlite")) &&
           ini.setValue(kSection, QStringLiteral("host"), t.host) &&
           ini.setValue(kSection, QStringLiteral("port"), t.port > 0 ? QString::number(t.port) : QString()) &&
           ini.setValue(kSection, QStringLiteral("dbname"), t.dbname) &&
           ini.setValue(kSection, QStringLiteral("user"), t.user);
}

QString initDbTarget(QStringList &args, bool commandStyle)
{
    QString url;
    bool given = false;
    // Only the first "--db" is taken. In command style the scan stops at the first argument not
    // starting with "--", and "--home" skips its value. Example: "--home /x list --db u" stops at
    // "list" and leaves that "--db" to the command.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--db")) {
            if (i + 1 >= args.size())
                return QStringLiteral("После --db укажите адрес базы данных: postgresql://пользователь@сервер:порт/база");
            url = args[i + 1];
            args.remove(i, 2);
            given = true;
            break;
        }
        if (a.startsWith(QLatin1String("--db="))) {
            url = a.mid(5);
            args.remove(i);
            given = true;
            break;
        }
        if (commandStyle && !a.startsWith(QLatin1String("--")))
            break;
        if (commandStyle && a == QLatin1String("--home"))
            ++i;
    }
    // Consulted only when the command line gave none; a blank value counts as not given.
    if (!given && qEnvironmentVariableIsSet("SOMRAT_DB")) {
        url = qEnvironmentVariable("SOMRAT_DB");
        given = !url.trimmed().isEmpty();
    }
    if (!given)
        return {};
    QString error;
    const auto t = parseDbUrl(url, &error);
    if (!t)
        return error;
    // Set only for a valid address; a refused one keeps whatever was chosen before.
    overrideTarget() = *t;
    return {};
}

void setDbTargetOverride(const std::optional<DbTarget> &target)
{
    overrideTarget() = target;
}

DbTarget configuredDbTarget()
{
    if (overrideTarget())
        return *overrideTarget();
    return readIniTarget();
}

bool dbTargetOverridden()
{
    return overrideTarget().has_value();
}

QString testServerConnection(const DbTarget &target)
{
    if (!target.isServer())
        return {};
    static QAtomicInteger<int> counter;
    // The counter gives each test its own connection name, even when tests run at once.
    const QString name = QStringLiteral("somrat_test_%1").arg(counter.fetchAndAddRelaxed(1));
    QString result;
    try {
        QSqlDatabase db = openServerConnection(name, target);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1")))
            result = dbErrorText(q.lastError());
    } catch (const SomratError &e) {
        result = e.message();
    }
    // Runs after a failure too, in case the connection was registered before the open failed. The
    // inner scope ends the QSqlDatabase copy first, because Qt wants no handle to a connection
    // left alive when it is removed.
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return result;
}
