#include "model/codelists.h"

namespace checks {

namespace {
std::u16string_view view(const QString &s)
{
    return {reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())};
}
} // namespace

CodeList::CodeList(QStringList entries) : fEntries(std::move(entries))
{
    for (const QString &e : std::as_const(fEntries))
        fUpperTexts << e.toUpper();
    for (const QString &e : std::as_const(fUpperTexts))
        fUpper.insert(view(e));
}

bool CodeList::contains(const QString &code) const
{
    // A code written in capitals (as nearly all are) is found without making a copy of it.
    if (fUpper.contains(view(code)))
        return true;
    // Codes are Latin, Cyrillic, digits and signs: letter by letter these take their capitals
    // exactly as the whole text does, so they are put in capitals on the stack. Any other
    // character may change the length of the text in capitals and goes the general way.
    constexpr qsizetype kShort = 64;
    if (code.size() <= kShort) {
        char16_t upper[kShort];
        const QChar *c = code.constData();
        bool simple = true;
        for (qsizetype i = 0; i < code.size() && simple; ++i) {
            const char16_t u = c[i].unicode();
            simple = u < 0x80 || (u >= 0x400 && u < 0x500);
            upper[i] = u < 0x80 ? char16_t(u >= 'a' && u <= 'z' ? u - 32 : u) : char16_t(QChar::toUpper(u));
        }
        if (simple)
            return fUpper.contains(std::u16string_view(upper, size_t(code.size())));
    }
    return fUpper.contains(view(code.toUpper()));
}

namespace {
CodeLists build()
{
    CodeLists l;
    const QStringList factTime{"САМОЛЕТ", "СПЕЦАВ", "ИТСИСП", "ЛЕТИСП", "ИНСПЕКТ", "ОПЫТИСП", "ИСПКЛС1", "ИТСМАВ"};
    const QStringList factHours{"РЕАКТИВН", "НОРМСП"};
    const QStringList factCalend;
    l.forcedFactTime = CodeList(factTime);
    l.forcedFactHours = CodeList(factHours);
    l.forcedFactCalend = CodeList(factCalend);
    l.forcedFact = CodeList(factTime + factHours + factCalend);

    // The empty string last: an empty basis slot counts as a basis without rate.
    l.forcedNoRate = CodeList(QStringList{"СПАСАВ", "УЧЛЕТ", "ВЫСШПИЛ", "ЛЕТРАБ", "27-14", "НОРМАПР", "ТВОРЧ15",
                                          "ТВОРЧ20", "ТВОРЧ25", "ТВОРЧ30", "27-11ГР", "27-11ВП", "27-12", "27-1",
                                          "27-2"} +
                              factTime + factHours + factCalend + QStringList{QString()});

    const QStringList ordinaryTeachers{"27-ПД", "28-ПД", "27-ПДДО"};
    const QStringList teachers = QStringList{"27-ПДРК", "28-ПДРК"} + ordinaryTeachers;
    l.OrdinaryTeacherBases = CodeList(ordinaryTeachers);
    l.TeacherBases = CodeList(teachers);

    const QStringList hoursAndShifts{"27-ГД", "28-ГД", "27-СМ", "28-СМ", "27-СМХР", "28-СМХР", "27-ГДХР", "28-ГДХР"};
    l.forcedDoRate = CodeList(hoursAndShifts + teachers);
    l.forcedNotFact = CodeList(hoursAndShifts + ordinaryTeachers +
                               QStringList{"27-11ГР", "27-11ВП", "27-12", "ТВОРЧ15", "ТВОРЧ20", "ТВОРЧ25", "ТВОРЧ30",
                                           "НОРМАПР", "27-14", "СПАСАВ", "УЧЛЕТ", "ВЫСШПИЛ", "ЛЕТРАБ"});
    l.forcedNoField = CodeList(QStringList{"27-15", "27-СП", "27-СМ", "27-ГД", "27-СМХР", "27-ГДХР"} +
                               ordinaryTeachers +
                               QStringList{"27-11ГР", "27-11ВП", "27-12", "27-СП", "ТВОРЧ15", "ТВОРЧ20", "ТВОРЧ25",
                                           "ТВОРЧ30", "НОРМАПР", "27-14", "27-15", "СПАСАВ", "УЧЛЕТ", "ВЫСШПИЛ",
                                           "ЛЕТРАБ"});
    return l;
}
} // namespace

const CodeLists &codeLists()
{
    static const CodeLists lists = build();
    return lists;
}

} // namespace checks
