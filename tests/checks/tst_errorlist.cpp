/*
 * Checks the error list model that gathers check messages, and the shared code lists. Entries are
 * added with a caption prefix, the message proper, a kind, a target table, a row number, a field
 * and a row id. The cases show that one message for one target and row id is one entry, that
 * removal needs the exact message or key, and that locate rewrites the row number in a caption
 * when a row moves. In light mode plain text lines are collected instead of model rows. Every slot
 * builds its own ErrorList, so no state passes between slots.
 */
#include "checks/errorlist.h"
#include "model/codelists.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

using namespace checks;

class TestErrorList : public QObject {
    Q_OBJECT
private slots:
    void sameMessageStoredOnceAndRefreshed();
    void entriesFollowRowIdentity();
    void removeOnlyExactMessage();
    void cardEntriesByCaption();
    void kindsAndWarnings();
    void locateRewritesRowNumber();
    void lightMode();
    void codeLists();
};

// Adding one message twice for the same table and row id gives one entry and the same index, even
// with a different prefix. The first caption stays until setRowError supplies a new one.
void TestErrorList::sameMessageStoredOnceAndRefreshed()
{
    ErrorList l;
    const QString msg = QStringLiteral("не является верным страховым номером");
    const int a = l.addError(ErrorList::rowPrefix(Target::NameList, 3) + "Значение \"1\" ", msg, KindTableRow,
                             Target::NameList, 3, 2, 77);
    const int b = l.addError(ErrorList::rowPrefix(Target::NameList, 3) + "Значение \"2\" ", msg, KindTableRow,
                             Target::NameList, 3, 2, 77);
    QCOMPARE(a, b);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).caption, QStringLiteral("Поименный список, строка 3: Значение \"1\" ") + msg);
    // With false as its first argument, setRowError here keeps the single entry and replaces its
    // caption with the prefix naming value "2".
    l.setRowError(false, msg, 2, 3, Target::NameList, 77, QStringLiteral("Поименный список, строка 3: Значение \"2\" "));
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).caption, QStringLiteral("Поименный список, строка 3: Значение \"2\" ") + msg);
}

void TestErrorList::entriesFollowRowIdentity()
{
    ErrorList l;
    const QString msg = QStringLiteral("Не указана фамилия работника");
    // Same message on two rows: two entries; the same row number with another identity is another row.
    l.addError(ErrorList::rowPrefix(Target::NameList, 1), msg, KindTableRow, Target::NameList, 1, 3, 10);
    l.addError(ErrorList::rowPrefix(Target::NameList, 1), msg, KindTableRow, Target::NameList, 1, 3, 11);
    l.addError(ErrorList::rowPrefix(Target::Positions, 1), msg, KindTableRow, Target::Positions, 1, 3, 10);
    QCOMPARE(l.size(), 3);
    // Only the NameList entry with row id 11 goes. The entry with id 10 and the Positions entry
    // with the same id stay, in their order.
    l.removeError(msg, Target::NameList, 11);
    QCOMPARE(l.size(), 2);
    QCOMPARE(l.at(0).rowId, 10);
    QCOMPARE(l.at(1).target, Target::Positions);
    // A second message for row id 10 at another row number gives removeErrorsForAllString two
    // entries to drop. The Positions entry with id 10 survives it.
    l.addError(ErrorList::rowPrefix(Target::NameList, 4), QStringLiteral("x"), KindTableRow, Target::NameList, 4, 5, 10);
    l.removeErrorsForAllString(Target::NameList, 10);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).target, Target::Positions);
    // The index of the remaining entry is still found after the removals before it.
    l.removeError(msg, Target::Positions, 10);
    QCOMPARE(l.size(), 0);
    // An explicit key: a warning and an error that share their message proper stand apart.
    const QString b = QStringLiteral(" (Расхождение)");
    // The extra argument is an explicit key. The warning is stored under b + "|w" and the error
    // under its message b, so they are two entries, and errorCount counts only the unmarked one.
    l.addError("[Предупреждение] a", b, KindTableRow, Target::NameList, 2, 17, 5, b + "|w");
    l.addError("b", b, KindTableRow, Target::NameList, 2, 15, 5);
    QCOMPARE(l.size(), 2);
    QCOMPARE(l.errorCount(), 1);
    l.removeError(b + "|w", Target::NameList, 5);
    QCOMPARE(l.size(), 1);
    QCOMPARE(l.at(0).caption, QStringLiteral("b") + b);
}

void TestErrorList::removeOnlyExactMessage()
{
    ErrorList l;
    // A message that is part of another one's caption must not take the other one away.
    l.addError(ErrorList::rowPrefix(Target::Positions, 2) + "Не указана фактическая численность",
               QStringLiteral(" (фактическая численность должна соответствовать поименному списку)"), KindTableRow,
               Target::Positions, 2, 5, 1);
    // The message without its leading space and parentheses does not match, so nothing is removed;
    // the text of the prefix below fails the same way.
    l.removeError(QStringLiteral("фактическая численность должна соответствовать поименному списку"),
                  Target::Positions, 1);
    l.removeError(QStringLiteral("Не указана фактическая численность"), Target::Positions, 1);
    QCOMPARE(l.size(), 1);
    // Only the message exactly as added, leading space included, removes the entry.
    l.removeError(QStringLiteral(" (фактическая численность должна соответствовать поименному списку)"),
                  Target::Positions, 1);
    QCOMPARE(l.size(), 0);
}

void TestErrorList::cardEntriesByCaption()
{
    ErrorList l;
    const QString m = QStringLiteral("Не заполнено поле \"Номер подразделения\"");
    QCOMPARE(l.addFieldError(QString(), m, 3), 0);
    QCOMPARE(l.addFieldError(QString(), m, 3), 0);
    // kNoField with KindSubdivision gives an entry whose target is None, while a field number
    // gives a Card entry of kind KindCardField.
    l.addFieldError(QString(), QStringLiteral("Не заполнены ни таблица позиции, ни поименный список"), kNoField,
                    KindSubdivision);
    QCOMPARE(l.size(), 2);
    QCOMPARE(l.at(0).kind, int(KindCardField));
    QCOMPARE(l.at(0).target, Target::Card);
    QCOMPARE(l.at(1).target, Target::None);
    // A leading part of the caption is not enough to remove the entry; the whole message is.
    l.removeFieldError(QStringLiteral("Не заполнено поле"));
    QCOMPARE(l.size(), 2);
    l.removeFieldError(m);
    QCOMPARE(l.size(), 1);
}

void TestErrorList::kindsAndWarnings()
{
    ErrorList l;
    QSignalSpy inserted(&l, &QAbstractItemModel::rowsInserted);
    l.addError("a", "1", KindTableRow, Target::Positions, 1, 1, 1);
    l.addError("b", "2", KindTableRow, Target::NameList, 1, 1, 2);
    l.addError("[Предупреждение] c", "3", KindCardField, Target::NameList, 1, 1, 2);
    QCOMPARE(inserted.count(), 3);
    // KindTableRow becomes KindPosition for a Positions row and KindNameList for a NameList row.
    // KindCardField comes back unchanged even though its target is NameList.
    QCOMPARE(l.data(l.index(0), ErrorList::KindRole).toInt(), int(KindPosition));
    QCOMPARE(l.data(l.index(1), ErrorList::KindRole).toInt(), int(KindNameList));
    QCOMPARE(l.data(l.index(2), ErrorList::KindRole).toInt(), int(KindCardField));
    // The caption starts with "[Предупреждение]", so WarningRole is true and the entry counts as a
    // warning rather than an error.
    QCOMPARE(l.data(l.index(2), ErrorList::WarningRole).toBool(), true);
    QCOMPARE(l.warningCount(), 1);
    QCOMPARE(l.errorCount(), 2);
}

// locate asks the callback for the current row of an entry's row id, stores that row and rewrites
// the row number in the caption prefix.
void TestErrorList::locateRewritesRowNumber()
{
    ErrorList l;
    const int i = l.addError("Поименный список, строка 1: Работник строка 12 ", "m", KindTableRow, Target::NameList, 1,
                             2, 50);
    QHash<int, int> rows{{50, 1}};
    auto find = [&](int id) { return rows.value(id, -1); };
    QCOMPARE(l.locate(i, find), 1);
    QCOMPARE(l.at(i).caption, QStringLiteral("Поименный список, строка 1: Работник строка 12 m"));
    // After a sort, row id 50 is at row 7. locate returns 7, and the prefix changes from "строка
    // 1" to "строка 7" while the later "строка 12" stays.
    rows[50] = 7; // after a sort
    QCOMPARE(l.locate(i, find), 7);
    QCOMPARE(l.at(i).row, 7);
    QCOMPARE(l.at(i).caption, QStringLiteral("Поименный список, строка 7: Работник строка 12 m"));
    rows.remove(50);
    QCOMPARE(l.locate(i, find), -1);
}

// In light mode addError creates no model row and returns -1. Each caption is kept as a line with
// "- " before it.
void TestErrorList::lightMode()
{
    ErrorList l;
    l.setLightMode(true);
    QSignalSpy inserted(&l, &QAbstractItemModel::rowsInserted);
    QCOMPARE(l.addError("Позиции шт. расписания, строка 1: ", "m", KindTableRow, Target::Positions, 1, 1, 1), -1);
    // Row id 2 gives the same text as row id 1, so only one line results.
    l.addError("Позиции шт. расписания, строка 1: ", "m", KindTableRow, Target::Positions, 1, 1, 2);
    l.addFieldError(QString(), "[Предупреждение] w", 3);
    l.removeError("m", Target::Positions, 1);
    QCOMPARE(l.size(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(l.lightLines(),
             QStringList({"- Позиции шт. расписания, строка 1: m", "- [Предупреждение] w"}));
    QVERIFY(l.lightHasErrors());
    // takeLightLines hands over both lines and empties the buffer, so the same warning can be
    // collected again.
    QCOMPARE(l.takeLightLines().size(), 2);
    l.addFieldError(QString(), "[Предупреждение] w", 3);
    QCOMPARE(l.lightLines().size(), 1); // a new subdivision collects the line again
    QVERIFY(!l.lightHasErrors());

    // Long lines that differ only in their middle are two lines; a repeated one is kept once.
    l.takeLightLines();
    // Each line is 121 or 122 characters long and shares its first and last 60. The test expects
    // the three distinct middles in order of arrival, with the repeated "1" and "2" dropped.
    const QString head = QString(60, QLatin1Char('x')), tail = QString(60, QLatin1Char('y'));
    for (const char *middle : {"1", "2", "1", "22", "2"})
        l.addFieldError(QString(), head + QString::fromLatin1(middle) + tail, kNoField, KindSubdivision);
    QCOMPARE(l.lightLines(), QStringList({"- " + head + "1" + tail, "- " + head + "2" + tail, "- " + head + "22" + tail}));
}

void TestErrorList::codeLists()
{
    const CodeLists &c = checks::codeLists();
    QCOMPARE(c.TeacherBases.delimitedText(), QStringLiteral("27-ПДРК,28-ПДРК,27-ПД,28-ПД,27-ПДДО"));
    QVERIFY(c.forcedNoRate.contains(QString()));
    QVERIFY(c.forcedNoRate.contains(QStringLiteral("нормсп")));
    QVERIFY(!c.forcedNoRate.contains(QStringLiteral("27-ПД")));
    QVERIFY(!c.forcedFact.contains(QStringLiteral("27-1")));
    QVERIFY(c.forcedFact.contains(QStringLiteral("ИТСМАВ")));
    QVERIFY(!c.forcedNotFact.contains(QStringLiteral("27-ПДРК")));
    QVERIFY(c.forcedDoRate.contains(QStringLiteral("27-ПДРК")));
    QCOMPARE(c.forcedNoField.entries().count(QStringLiteral("27-СП")), 2); // duplicates kept
    // The entry count is written as four group sizes: 15 + 8 + 2 + 1 = 26.
    QCOMPARE(c.forcedNoRate.entries().size(), 15 + 8 + 2 + 1);

    // Letter case is ignored the way the whole text in capitals ignores it, whatever the letters.
    const QString longCode = QStringLiteral("Код-") + QString(70, QChar(u'ж'));
    // The codes are a Cyrillic one with a lower-case letter, a Latin word whose capitals turn ß
    // into SS, and a 74-character code.
    const CodeList l({"1010100а", "STRASSE", longCode});
    const struct {
        const char *text;
        bool found;
    } cases[] = {{"1010100а", true},  {"1010100А", true},   {"1010100a", false}, {"1010100", false},
                 {"straße", true},    {"Strasse", true},    {"STRAßE", true},    {"strase", false},
                 {"", false},         {"1010100аа", false}};
    for (const auto &k : cases)
        QVERIFY2(l.contains(QString::fromUtf8(k.text)) == k.found, k.text);
    // The long code matches in capitals, and one extra letter breaks the match, so the whole
    // length is compared.
    QVERIFY(l.contains(longCode.toUpper()));
    QVERIFY(!l.contains(longCode + QChar(u'ж')));
}

SOMRAT_TEST_GUILESS_MAIN(TestErrorList)
#include "tst_errorlist.moc"
