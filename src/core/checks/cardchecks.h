#pragma once

#include <QString>

namespace checks {

class TTest;

// The checks of the subdivision card: filled fields, its address and its seasons.
class TCardChecks {
public:
    explicit TCardChecks(TTest &test) : fTest(test) {}

    void testField(int field, const QString &text, const QString &objName);
    void testAddress(int field, const QString &text, const QString &orgAdd, const QString &objName);
    // f1..f4: begin and end of the first and of the second period; fields says which card fields
    // they are (f1 of the first period, f2 of its end). True when the first period is filled and valid.
    bool testPeriodFields(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                          const QString &objName, int field1, int field2);
    void testPeriodOrg(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                       const QString &orgPeriod, const QString &objName, int field1);
    // b1/e1|b2/e2 with blank fields left out: what testPeriodOrg compares.
    static QString periodsText(const QString &b1, const QString &e1, const QString &b2, const QString &e2);
    void testPosAndNameListCount();

private:
    TTest &fTest;
};

} // namespace checks
