#pragma once

#include <QString>
#include <QStringList>

// The process-wide log: plain text lines without time stamps, kept in memory for the whole run
// and written out only when the user asks (or when start-up fails).
class TLogger {
public:
    static TLogger &instance();

    void AddEntry(const QString &entry);
    const QStringList &entries() const { return fLogEntries; }

    // Writes every entry as one line ended by CR LF, in Windows-1251, without a byte-order mark.
    // Returns false when the file cannot be written.
    bool Save(const QString &filename) const;

    // Only for tests that check what one operation logs.
    void clearForTests() { fLogEntries.clear(); }

private:
    TLogger() = default;
    QStringList fLogEntries;
};

inline void logEntry(const QString &entry)
{
    TLogger::instance().AddEntry(entry);
}
