/*
 * Checks field rules on positions, name list rows and the subdivision card against Fixture, whose
 * tables pass every check runAll runs, as cleanFixture asserts. Each row case changes a few cells,
 * runs the checks and compares sorted captions, then restores the cells and expects every message
 * gone. Other slots cover insurance number check digits and form, and uniqueness of numbers as
 * rows are removed and moved. They also cover blank rows, paired card periods, card field messages
 * and checking with checkBeforeSave off. The constants hold row prefixes and the messages that
 * setting a position class always adds.
 */
#include "checks/checkdates.h"
#include "editor/columns.h"
#include "checktables.h"
#include "model/periods.h"
#include "testmain.h"

#include <QtTest>


// Card fields as the editor numbers them.
namespace CardField {
// These are field numbers passed to the card checks; cardFields shows that an entry keeps the
// number it was reported with.
enum : int { Num = 0, Address = 4, Nav1Beg = 9, Ot1Beg = 13, Ot1End = 14 };
}

namespace {
const QString P1 = QStringLiteral("Позиции шт. расписания, строка 1: ");
const QString N1 = QStringLiteral("Поименный список, строка 1: ");
const QString N2 = QStringLiteral("Поименный список, строка 2: ");
const QString N3 = QStringLiteral("Поименный список, строка 3: ");
const QString kNoClass = QStringLiteral("[Предупреждение] Не выбран класс условий труда (Расхождение поименного "
                                        "списка и позиций штатного расписания)");
// A class in the position makes the choice of a class in the name list necessary.
const QStringList kClassWarnings =
    QStringList{N1 + kNoClass, N2 + kNoClass, N3 + kNoClass} +
    // and a class without additional tariff
    QStringList{QStringLiteral("Позиции шт. расписания, строка 1: [Ошибка]  Неправомерно указан класс условий труда, "
                               "необходимо указать дополнительноый тариф")};
} // namespace

class TestFieldChecks : public QObject {
    Q_OBJECT
private slots:
    void cleanFixture();
    void rowVariants_data();
    void rowVariants();
    void snilsDigits_data();
    void snilsDigits();
    void snilsForm_data();
    void snilsForm();
    void uniquenessFollowsRows();
    void blankRowIsNoError();
    void cardPeriods_data();
    void cardPeriods();
    void cardFields();
    void lightCheckingOff();
};

void TestFieldChecks::cleanFixture()
{
    Fixture f;
    f.runAll();
    QCOMPARE(captions(f.errors), QStringList());
}

// Each row names the table to edit, the row number, the cells to set on it and the captions
// expected after runAll.
void TestFieldChecks::rowVariants_data()
{
    QTest::addColumn<bool>("positions");
    QTest::addColumn<int>("row");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("expected");

    const QString fmt = QStringLiteral(". Даты заполняются в формате ДД.ММ.ГГГГ, например, 31.12.2006");
    QTest::newRow("position: required cells empty")
        << true << 1 << Cells{{PosCol::Proff, ""}, {PosCol::Staff, ""}, {PosCol::Docs, ""}, {PosCol::BegDate, ""}}
        << QStringList{P1 + "Не заполнено поле \"Дата ввода в штатное расписание\"",
                       P1 + "Не указана численность по штатному расписанию",
                       P1 + "Не указано наименование профессии",
                       P1 + "[Предупреждение] Поле \"Подтверждающий документ\" рекомендовано к заполнению"};
    // Three messages arise at once: end before begin, a begin after the period start as a warning,
    // and the impossible 32 January. The date message puts the value into its prefix.
    QTest::newRow("position: bad dates, end before begin")
        << true << 1 << Cells{{PosCol::BegDate, "01.03.2023"}, {PosCol::EndDate, "01.02.2023"}, {PosCol::AttDate, "32.01.2020"}}
        << QStringList{P1 + "01.02.2023 ранее 01.03.2023. Дата вывода из штатного расписания не может быть раньше "
                            "чем дата ввода в штатное расписание",
                       P1 + "[Предупреждение] Дата ввода профессии в штатное расписание установлена после начала "
                            "учетного периода",
                       "Позиции шт. расписания, строка 1, значение \"32.01.2020\": Неверно заполнено поле \"Дата "
                       "аттестации\"" + fmt};
    // 01.01.2023 is the first day of the period and is not late; the next case shows 02.01.2023
    // is.
    QTest::newRow("position: first day of the period is not late") << true << 1 << Cells{{PosCol::BegDate, "01.01.2023"}}
                                                                   << QStringList();
    QTest::newRow("position: second day is late")
        << true << 1 << Cells{{PosCol::BegDate, "02.01.2023"}}
        << QStringList{P1 + "[Предупреждение] Дата ввода профессии в штатное расписание установлена после начала "
                            "учетного периода"};
    // A begin after 31.03.2023 is both late and past the period end. An end far beyond the period
    // gives no message.
    QTest::newRow("position: dates outside the period")
        << true << 1 << Cells{{PosCol::BegDate, "01.04.2023"}, {PosCol::EndDate, "31.12.2024"}}
        << QStringList{P1 + "[Предупреждение] Дата ввода профессии в штатное расписание установлена после начала "
                            "учетного периода",
                       P1 + "Дата ввода в штатное расписание 01.04.2023 не может быть позднее, чем конец отчетного "
                            "периода (31.03.2023), указанного для Перечня"};
    QTest::newRow("position: removed before the period")
        << true << 1 << Cells{{PosCol::EndDate, "31.12.2022"}}
        << QStringList{P1 + "Дата вывода из штатного расписания 31.12.2022 не может быть ранее начала отчетного "
                            "периода (01.01.2023), указанного для данного Перечня"};
    // Year 1850 is accepted and 1849 is not; the class also set here adds kClassWarnings.
    QTest::newRow("position: year 1850 accepted, 1849 not")
        << true << 1 << Cells{{PosCol::BegDate, "01.01.1850"}, {PosCol::SpecDate, "01.01.1849"}, {PosCol::UtClass, "В3.1"}}
        << (QStringList{"Позиции шт. расписания, строка 1, значение \"01.01.1849\": Неверно заполнено поле \"Дата "
                       "спецоценки\"" + fmt} + kClassWarnings);
    // The missing assessment date is a warning without a row prefix.
    QTest::newRow("position: class without assessment date")
        << true << 1 << Cells{{PosCol::UtClass, "В3.1"}}
        << (QStringList{"[Предупреждение]  Не указана дата проведения специальной оценки"} + kClassWarnings);
    // Both parts of "В3.1; В3.2" are found after splitting and trimming, and the unknown basis
    // 28-XX is reported. The change type "удалена" adds nothing.
    QTest::newRow("position: classifier values, parts trimmed")
        << true << 1 << Cells{{PosCol::UtClass, "В3.1; В3.2"}, {PosCol::SpecDate, "01.01.2022"},
                              {PosCol::Basis2, "28-XX"}, {PosCol::ChangeType, "удалена"}}
        << (QStringList{P1 + "Значения \"28-XX\" нет в классификаторе \"Основания пенсионной льготы\""} + kClassWarnings);
    // With one part missing, that part is named. With both missing only the second, Х9, is named,
    // without its trailing '*'.
    QTest::newRow("position: missing first class part reported though the second is found")
        << true << 1 << Cells{{PosCol::UtClass, "О4; В3.2"}, {PosCol::SpecDate, "01.01.2022"}}
        << (QStringList{P1 + "Значения \"О4\" нет в классификаторе \"Класс условий труда\""} + kClassWarnings);
    QTest::newRow("position: both parts missing names the second")
        << true << 1 << Cells{{PosCol::UtClass, "О4;Х9*"}, {PosCol::SpecDate, "01.01.2022"}}
        << (QStringList{P1 + "Значения \"Х9\" нет в классификаторе \"Класс условий труда\""} + kClassWarnings);

    // The insurance number mask with no digits counts as empty.
    QTest::newRow("employee: empty number and names")
        << false << 1 << Cells{{NlCol::Snils, "   -   -      "}, {NlCol::Fam, ""}, {NlCol::Nam, ""}}
        << QStringList{N1 + "Не указан страховой номер работника", N1 + "Не указана фамилия работника",
                       N1 + "Не указано имя работника"};
    QTest::newRow("employee: wrong check digits")
        << false << 3 << Cells{{NlCol::Snils, "112-233-445 96"}}
        << QStringList{N3 + "Значение \"112-233-445 96\" не является верным страховым номером"};
    // The list file keeps names on one line and in its code page: what it would change is refused here.
    QTest::newRow("employee: names the list file would change")
        << false << 1 << Cells{{NlCol::Fam, "Сидо\tров"}, {NlCol::Nam, "Ив\x07ан"}, {NlCol::Ot, "Ŝергеевич"}}
        << QStringList{N1 + "Поле «Фамилия»: Знак табуляции (U+0009) нельзя записать в поле из одной строки",
                       N1 + "Поле «Имя»: Управляющий символ с кодом U+0007 нельзя записать в файл Перечня",
                       N1 + "Поле «Отчество»: Символ «Ŝ» нельзя записать в файл Перечня"};
    // Month 13 is rejected; the pension date holding only its mask counts as empty and passes.
    QTest::newRow("employee: bad birth and pension dates")
        << false << 1 << Cells{{NlCol::BirthDate, "1.13.1970"}, {NlCol::PensionDate, "  .  .    "}}
        << QStringList{"Поименный список, строка 1, значение \"1.13.1970\": Неверно заполнено поле \"Дата рождения "
                       "сотрудника\"" + fmt};
    QTest::newRow("period: no dates, no profession")
        << false << 2 << Cells{{NlCol::BegDate, ""}, {NlCol::EndDate, ""}, {NlCol::PostStaff, ""}}
        << QStringList{N2 + "Не заполнено поле \"Начало периода работы\"",
                       N2 + "Не заполнено поле \"Окончание периода работы\"", N2 + "Не указана профессия работника"};
    // Moving row 2's begin into December 2022 takes it outside the period and over the period of
    // row 1.
    QTest::newRow("period: outside the first quarter")
        << false << 2 << Cells{{NlCol::BegDate, "01.12.2022"}}
        << QStringList{N2 + "Период работы 01.12.2022-31.03.2023 выходит за пределы отчетного периода "
                            "(01.01.2023-31.03.2023), указанного для Перечня",
                       // and now it takes in the employee's first period
                       N2 + "Период работы 01.12.2022-31.03.2023 пересекается с периодом в строке 1"};
    QTest::newRow("period: end before begin")
        << false << 2 << Cells{{NlCol::BegDate, "01.03.2023"}, {NlCol::EndDate, "28.02.2023"}}
        << QStringList{N2 + "28.02.2023 ранее 01.03.2023. Окончание периода работы не может быть раньше чем начало "
                            "периода работы"};
    // В9 is reported as unknown, and a class on the row also brings the additional tariff error.
    QTest::newRow("period: class missing from its classifier")
        << false << 3 << Cells{{NlCol::UtClass, "В9"}}
        << QStringList{N3 + "Значения \"В9\" нет в классификаторе \"Класс условий труда\"",
                       N3 + "[Ошибка]  Неправомерно указан класс условий труда, необходимо указать дополнительноый "
                            "тариф"};
}

// After the case is checked, every cell of the edited table is copied back from a fresh Fixture
// and runAll runs again. The list must then be empty, so each check removes its message once the
// cause is gone.
void TestFieldChecks::rowVariants()
{
    QFETCH(bool, positions);
    QFETCH(int, row);
    QFETCH(Cells, cells);
    QFETCH(QStringList, expected);
    Fixture f;
    TestTable &g = positions ? f.pos : f.names;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        g.setCell(row, it.key(), it.value());
    f.runAll();
    expected.sort();
    QCOMPARE(captions(f.errors), expected);
    // Putting the fixture back clears every message.
    Fixture clean;
    for (int r = 1; r <= g.lastDataRow(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            g.setCell(r, c, (positions ? clean.pos : clean.names).cell(r, c));
    f.runAll();
    QCOMPARE(captions(f.errors), QStringList());
}

// Check digits follow the insurance number rule with weights 9 down to 1. For 112-233-445 the sum
// is 1·9+1·8+2·7+2·6+3·5+3·4+4·3+4·2+5·1 = 95, and sums of 100 and 101 both give 00.
void TestFieldChecks::snilsDigits_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("s=95") << "112-233-445 95" << true;
    QTest::newRow("s=95, wrong digits") << "112-233-445 96" << false;
    QTest::newRow("s=100 gives 00") << "000-029-999 00" << true;
    QTest::newRow("s=101 gives 00") << "000-038-999 00" << true;
    // IsValidSnils accepts the digits without separators, unlike the name list check in snilsForm.
    QTest::newRow("no separators") << "11223344595" << true;
    // Small numbers are checked as well: there is no exempt range.
    QTest::newRow("small number, wrong digits") << "001-001-998 00" << false;
    // Here the sum is 1·7 + 1·4 + 9·3 + 9·2 + 8·1 = 64.
    QTest::newRow("small number, right digits") << "001-001-998 64" << true;
    QTest::newRow("too short") << "112-233-445 9" << false;
    // A Cyrillic letter stands where a digit belongs.
    QTest::newRow("letter") << "112-233-44А 95" << false;
}

void TestFieldChecks::snilsDigits()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(IsValidSnils(number), valid);
}

// In the name list only the form with hyphens and a space before the check digits passes. For
// 123-456-789 the weighted sum is 165, and 165 mod 101 gives 64.
void TestFieldChecks::snilsForm_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    // The check digits of all but the last are right: only the separators differ.
    QTest::newRow("file form") << "123-456-789 64" << true;
    QTest::newRow("hyphen before the check digits") << "123-456-789-64" << false;
    QTest::newRow("no separators") << "12345678964" << false;
    QTest::newRow("blanks") << "123 456 789 64" << false;
    QTest::newRow("wrong check digits") << "123-456-789 65" << false;
}

void TestFieldChecks::snilsForm()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    Fixture f;
    f.names.setCell(3, NlCol::Snils, number);
    f.runAll();
    const QStringList expected =
        valid ? QStringList()
              : QStringList{N3 + "Значение \"" + number + "\" не является верным страховым номером"};
    QCOMPARE(captions(f.errors), expected);
}

void TestFieldChecks::uniquenessFollowsRows()
{
    Fixture f;
    // The second period row repeats the number: no duplicate. Another employee with it: duplicate.
    f.names.setCell(3, NlCol::Snils, "112-233-445 95");
    f.runAll();
    const QString dup = QStringLiteral("Работник со страховым номером \"112-233-445 95\" встречается в списке более "
                                       "одного раза. Используйте возможность ввода периодов работы.");
    // The duplicate message appears on rows 1 and 3 but not on row 2.
    QCOMPARE(captions(f.errors), QStringList({N1 + dup, N3 + dup}));
    // The first employee goes: its rows leave, the third row becomes the first and keeps its entry.
    const int idOfThird = f.names.rowIdOf(3);
    // The employee's entries are dropped by row id first. The rows are then removed from the
    // higher number down, so row 1 still names the right row.
    f.errors.removeErrorsForAllString(Target::NameList, f.names.rowIdOf(1));
    f.names.removeRow(2);
    f.names.removeRow(1);
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.errors.at(0).rowId, idOfThird);
    // Checked again on its new row number: one entry, caption with the new row, then gone.
    f.t.doSetOfEmplTest(1);
    QCOMPARE(captions(f.errors), QStringList());
    f.names.setCell(1, NlCol::BegDate, "01.12.2022");
    // A begin in December 2022 puts the row outside the period, giving one entry that names row 1.
    f.t.doSetOfNameListTest(1, NlCol::BegDate);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.at(0).caption.startsWith(N1 + "Период работы 01.12.2022"));
    // A row is added, then the two rows swap: a copy of row 2 goes in front and the original is
    // erased, so the checked row becomes row 2.
    f.names.add({{NlCol::Num, "9"}});
    f.names.rows.insert(f.names.rows.begin(), f.names.rows[1]); // the checked row moves down by a sort
    f.names.data.insert(f.names.data.begin(), f.names.data[1]);
    f.names.rows.erase(f.names.rows.begin() + 2);
    f.names.data.erase(f.names.data.begin() + 2);
    f.names.setCell(2, NlCol::BegDate, "01.11.2022");
    // Checked at row 2 with another date, the same entry is reused and its caption now names row
    // 2.
    f.t.doSetOfNameListTest(2, NlCol::BegDate);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.at(0).caption.startsWith(N2 + "Период работы 01.11.2022"));
}

void TestFieldChecks::blankRowIsNoError()
{
    // In both checking modes, an empty position row, an empty name row and a name row holding only
    // date masks give no message, even when testDates is called on them directly.
    for (bool checking : {true, false}) {
        Fixture f;
        CheckContext ctx = f.t.context();
        ctx.checkBeforeSave = checking;
        f.t.setContext(ctx);
        f.pos.add({});
        f.names.add({});
        f.names.add({{NlCol::BegDate, "  .  .    "}, {NlCol::EndDate, "  .  .    "}});
        f.runAll();
        for (int r = 1; r <= f.names.lastDataRow(); ++r)
            f.t.testDates(Target::NameList, r, NlCol::BegDate, true);
        f.t.testDates(Target::Positions, 2, PosCol::BegDate, true);
        QCOMPARE(captions(f.errors), QStringList());
        QCOMPARE(f.names.cell(5, NlCol::BegDate), QString()); // the mask is cleared
    }
}

void TestFieldChecks::cardPeriods_data()
{
    // The four fields are the begin and end of two periods. result is what testPeriodFields
    // returns; in these rows it is true when the first begin and end are both valid dates,
    // whatever order or overlap message follows.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expected");
    const QString o = QStringLiteral("Отопительный сезон");
    const QString m = QStringLiteral("  .  .    ");
    QTest::newRow("empty") << QStringList{m, m, m, m} << false << QStringList();
    QTest::newRow("valid, two seasons")
        << QStringList{"01.01.2023", "30.03.2023", "31.03.2023", "30.04.2023"} << true << QStringList();
    // A day shared by one period's end and the next period's begin counts as an overlap.
    QTest::newRow("shared day overlaps") << QStringList{"01.01.2023", "31.03.2023", "31.03.2023", "30.04.2023"} << true
                                         << QStringList{o + ": периоды не должны пересекаться!"};
    QTest::newRow("second inside the first") << QStringList{"01.01.2023", "31.12.2023", "01.03.2023", "30.04.2023"}
                                             << true << QStringList{o + ": периоды не должны пересекаться!"};
    // An end equal to its begin draws the end-before-begin message.
    QTest::newRow("end equals begin") << QStringList{"01.01.2023", "01.01.2023", m, m} << true
                                      << QStringList{o + ": дата окончания не может быть раньше даты начала!"};
    QTest::newRow("no begin") << QStringList{m, "01.01.2023", m, m} << false
                              << QStringList{o + ": не указана дата начала (должны быть введены как начальная, так и "
                                                 "конечная даты)!"};
    QTest::newRow("no end") << QStringList{"01.01.2023", m, m, m} << false
                            << QStringList{o + ": не указана дата окончания (должны быть введены как начальная, так и "
                                               "конечная даты)!"};
    // 31.12.1949 is rejected as a begin date, though position dates accept years from 1850.
    QTest::newRow("year 1949") << QStringList{"31.12.1949", "01.01.2023", m, m} << false
                               << QStringList{o + ": неверно заполнено поле даты начала!"};
    // 31 February is no date, so the end is reported as wrongly filled.
    QTest::newRow("not a date") << QStringList{"01.01.2023", "31.02.2023", m, m} << false
                                << QStringList{o + ": неверно заполнено поле даты окончания!"};
}

void TestFieldChecks::cardPeriods()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);
    Fixture f;
    const QString o = QStringLiteral("Отопительный сезон");
    QCOMPARE(f.t.card().testPeriodFields(fields[0], fields[1], fields[2], fields[3], o, CardField::Ot1Beg,
                                         CardField::Ot1End),
             result);
    QCOMPARE(captions(f.errors), expected);
    // Emptied again, every message goes.
    const QString m = QStringLiteral("  .  .    ");
    // A second call with four masks removes whatever the first call added.
    f.t.card().testPeriodFields(m, m, m, m, o, CardField::Ot1Beg, CardField::Ot1End);
    QCOMPARE(f.errors.size(), 0);
}

void TestFieldChecks::cardFields()
{
    Fixture f;
    // An empty number is reported under the field Num, so a later call with a value can remove it.
    f.t.card().testField(CardField::Num, QString(), QStringLiteral("Номер подразделения"));
    f.t.card().testAddress(CardField::Address, QStringLiteral("г. Омск"), QStringLiteral("г. Омск"),
                           QStringLiteral("Адрес подразделения"));
    // periodsText joins two periods as begin/end|begin/end and drops the date mask, so the empty
    // second pair becomes "/".
    const QString org = TCardChecks::periodsText("01.10.2023", "31.12.2023", "  .  .    ", "");
    QCOMPARE(org, QStringLiteral("01.10.2023/31.12.2023|/"));
    // Subdivision periods equal to the organisation's are an error. Two empty sets of navigation
    // periods give no message.
    f.t.card().testPeriodOrg("01.10.2023", "31.12.2023", "", "", org, QStringLiteral("Отопительный сезон"),
                             CardField::Ot1Beg);
    f.t.card().testPeriodOrg("", "", "", "", TCardChecks::periodsText("", "", "", ""),
                             QStringLiteral("Навигационный период"), CardField::Nav1Beg);
    QCOMPARE(captions(f.errors),
             QStringList({"Адрес подразделения: адреса подразделения и организации не должны совпадать",
                          "Не заполнено поле \"Номер подразделения\"",
                          "Отопительный сезон: периоды подразделения не должны совпадать с периодами организации! "}));
    // The first entry is the number's, and it keeps the field number it was reported with.
    QCOMPARE(f.errors.at(0).field, int(CardField::Num));
    // A different address and a filled number remove those two messages, and empty addresses add
    // none, leaving only the season message.
    f.t.card().testAddress(CardField::Address, QStringLiteral("г. Тара"), QStringLiteral("г. Омск"),
                           QStringLiteral("Адрес подразделения"));
    f.t.card().testField(CardField::Num, QStringLiteral("1"), QStringLiteral("Номер подразделения"));
    f.t.card().testAddress(CardField::Address, QString(), QString(), QStringLiteral("Адрес подразделения"));
    QCOMPARE(f.errors.size(), 1);
    // A subdivision without positions and employees.
    Fixture empty;
    // After the first position row and every name row but the last are removed,
    // testPosAndNameListCount reports the subdivision as empty, with kind KindSubdivision.
    empty.pos.rows.erase(empty.pos.rows.begin());
    empty.pos.data.erase(empty.pos.data.begin());
    empty.names.rows.erase(empty.names.rows.begin(), empty.names.rows.end() - 1);
    empty.names.data.erase(empty.names.data.begin(), empty.names.data.end() - 1);
    empty.t.card().testPosAndNameListCount();
    QCOMPARE(captions(empty.errors), QStringList{"Не заполнены ни таблица позиции, ни поименный список"});
    QCOMPARE(empty.errors.at(0).kind, int(KindSubdivision));
}

void TestFieldChecks::lightCheckingOff()
{
    // With checking off only the date pair is judged, and not its order.
    Fixture f;
    CheckContext ctx = f.t.context();
    ctx.checkBeforeSave = false;
    f.t.setContext(ctx);
    f.names.setCell(1, NlCol::Fam, "");
    f.names.setCell(2, NlCol::BegDate, "01.03.2023");
    f.names.setCell(2, NlCol::EndDate, "28.02.2023");
    f.names.setCell(3, NlCol::EndDate, "");
    f.runAll();
    // The empty surname on row 1 and the reversed dates on row 2 give no message; only the empty
    // end date of row 3 does.
    QCOMPARE(captions(f.errors), QStringList{N3 + "Не заполнено поле \"Окончание периода работы\""});
}

SOMRAT_TEST_GUILESS_MAIN(TestFieldChecks)
#include "tst_fieldchecks.moc"
