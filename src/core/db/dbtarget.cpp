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
#include <QUrlQuery>

namespace {
std::optional<DbTarget> &overrideTarget()
{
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
    QString r = QStringLiteral("сервер PostgreSQL ") + (host.isEmpty() ? QStringLiteral("localhost") : host) +
                QLatin1Char(':') + QString::number(port > 0 ? port : 5432);
    if (!dbname.isEmpty())
        r += QStringLiteral(", база данных «") + dbname + QStringLiteral("»");
    if (!user.isEmpty())
        r += QStringLiteral(", пользователь «") + user + QStringLiteral("»");
    return r;
}

QString addressWithoutPassword(const QString &text)
{
    // "scheme://user:password@": the last "@" of the server part ends the password.
    static const QRegularExpression userInfo(QStringLiteral("^(\\s*[A-Za-z][A-Za-z0-9+.-]*://[^/?#@:]*):[^/?#]*@"));
    // "password=..." among the parameters after "?".
    static const QRegularExpression parameter(QStringLiteral("(?<=[?&])password=[^&#]*(&|(?=#)|$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression emptyQuery(QStringLiteral("[?&](?=#|$)"));
    QString r = text;
    r.replace(userInfo, QStringLiteral("\\1@"));
    r.replace(parameter, QString());
    r.replace(emptyQuery, QString());
    return r;
}

std::optional<DbTarget> parseDbUrl(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    const QUrl url(t, QUrl::StrictMode);
    auto fail = [&](const QString &why) -> std::optional<DbTarget> {
        // A password typed into the address is not repeated: messages end up in logs.
        const QString shown = addressWithoutPassword(t);
        if (error)
            *error = QStringLiteral("Неверный адрес базы данных «%1»: %2. Ожидается "
                                    "postgresql://пользователь@сервер:порт/база или sqlite")
                         .arg(shown, why);
        return std::nullopt;
    };
    if (t.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return DbTarget{};
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        return fail(QStringLiteral("это не адрес сервера PostgreSQL"));
    if (!url.password().isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("password")))
        return fail(QStringLiteral("пароль не указывается в адресе — он берется из файла ~/.pgpass или "
                                   "переменной PGPASSWORD"));
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("лишние части после имени базы данных"));
    DbTarget r;
    r.driver = DbTarget::Driver::Postgres;
    r.host = url.host();
    r.user = url.userName();
    r.port = url.port(0);
    if (r.port < 0 || r.port > 65535)
        return fail(QStringLiteral("неверный порт"));
    QString path = url.path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.contains(QLatin1Char('/')))
        return fail(QStringLiteral("лишние части после имени базы данных"));
    r.dbname = path;
    return r;
}

DbTarget readIniTarget()
{
    const IniFile ini = programIni();
    DbTarget r;
    const QString driver = ini.value(kSection, QStringLiteral("driver")).trimmed().toLower();
    if (driver != QLatin1String("postgresql") && driver != QLatin1String("postgres"))
        return r;
    r.driver = DbTarget::Driver::Postgres;
    r.host = ini.value(kSection, QStringLiteral("host")).trimmed();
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
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return result;
}
