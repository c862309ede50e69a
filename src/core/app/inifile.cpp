#include "app/inifile.h"

#include "app/boundedfile.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "app/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <optional>

namespace {

struct Loaded {
    QStringList lines;
    bool utf8 = true;
    bool crlf = true;
    bool unreadable = false; // there is something, but not a settings file that can be read
};

Loaded load(const QString &path)
{
    Loaded l;
    if (!QFileInfo::exists(path))
        return l;
    // A device, a pipe or a huge file in place of the settings reads as no settings at all.
    QByteArray bytes;
    QString error;
    if (!BoundedFile::read(path, BoundedFile::kSettingsLimit, bytes, error)) {
        l.unreadable = true;
        return l;
    }
    l.crlf = bytes.contains("\r\n") || !bytes.contains('\n');
    QString text = decodeUtf8Or1251(bytes, &l.utf8);
    // A line ends at CR LF, LF or a lone CR; a zero character has no place in a setting.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QChar(0));
    l.lines = text.split(QLatin1Char('\n'));
    if (!l.lines.isEmpty() && l.lines.last().isEmpty())
        l.lines.removeLast();
    return l;
}

std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// Finds the line of key in section; sets sectionEnd to the index after the section's last line.
int findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd, QString *val)
{
    bool inSection = false;
    if (sectionEnd)
        *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (auto s = sectionName(lines[i])) {
            inSection = s->compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        if (sectionEnd)
            *sectionEnd = i + 1;
        const QString &line = lines[i];
        if (line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            if (val)
                *val = line.mid(eq + 1).trimmed();
            return i;
        }
    }
    return -1;
}

int findSection(const QStringList &lines, const QString &section)
{
    for (int i = 0; i < lines.size(); ++i)
        if (auto s = sectionName(lines[i]); s && s->compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

IniFile::IniFile(QString path) : fPath(std::move(path)) {}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    QString v;
    const int at = findKey(load(fPath).lines, section, key, nullptr, &v);
    if (at < 0)
        return def;
    // No setting has a use for a value this long: it is not taken (the log says why), and the
    // setting keeps its default.
    if (v.size() > BoundedFile::kValueLimit) {
        logEntry(BoundedFile::valueTooLong(fPath, at + 1, section + QLatin1Char('/') + key, BoundedFile::kValueLimit));
        return def;
    }
    return v;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findKey(load(fPath).lines, section, key, nullptr, nullptr) >= 0;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Loaded l = load(fPath);
    // Writing would replace whatever stands there with this one key.
    if (l.unreadable)
        return false;
    const QString line = key + QLatin1Char('=') + value;
    int sectionEnd = -1;
    const int at = findKey(l.lines, section, key, &sectionEnd, nullptr);
    if (at >= 0) {
        l.lines[at] = line;
    } else {
        const int sec = findSection(l.lines, section);
        if (sec < 0) {
            if (!l.lines.isEmpty() && !l.lines.last().trimmed().isEmpty())
                l.lines.append(QString());
            l.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            l.lines.append(line);
        } else {
            int insertAt = sec + 1;
            // after the last non-empty line of the section
            for (int i = sec + 1; i < l.lines.size() && !sectionName(l.lines[i]); ++i)
                if (!l.lines[i].trimmed().isEmpty())
                    insertAt = i + 1;
            l.lines.insert(insertAt, line);
        }
    }
    const QString eol = l.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QString text = l.lines.join(eol) + eol;
    QSaveFile f(fPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(l.utf8 ? text.toUtf8() : encodeWindows1251(text));
    return f.commit();
}

IniFile programIni()
{
    return IniFile(programFile(QStringLiteral("list.ini")));
}
