#pragma once

// model/: the list and its records in memory, the name-list rows read from files, and the rules and code lists they follow.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A date range held as DD.MM.YYYY texts. The dates are parsed when first asked for; assigning a
// new text to fBeg or fEnd makes the next request parse the new text.
class TPeriod {
public:
    QString fBeg;
    QString fEnd;

    TPeriod() = default;
    TPeriod(QString b, QString e) : fBeg(std::move(b)), fEnd(std::move(e)) {}
    TPeriod(const QDate &b, const QDate &e);

    // The zero date (30.12.1899) for an empty text or the empty date mask; throws SomratError for a
    // text that is no date.
    QDate fBegAsDate() const;
    QDate fEndAsDate() const;

private:
    struct Cache {
        QString text;
        QDate value;
        bool valid = false;
    };
    mutable Cache iBeg, iEnd;
};

class TOfficial {
public:
    int off_id = -1;
    QString fio;
    QString post;
    QString phone;
};

class TListPosition {
public:
    int position_id = -1;
    TPeriod period;
    QString posType;
    QString chStatus;
    QString proff;
    QString discr;
    QString attDate;
    QString specDate;
    QString list12;
    QString dopTariff;
    QString docs;
    QString total;
    QString fact;
    QString okpdtr;
    QString TerrCond;
    QString utClass;
    std::array<QString, 3> basis;
    std::array<int, 3> basisID{-1, -1, -1};
};

// What a work period takes from the position it names: its bases, list code, territorial
// condition, class of working conditions and additional tariff.
struct TPostValues {
    QString basis1, basis2, basis3, list12, terrCond, utClass, dopTariff;

    bool hasBasis() const { return !basis1.isEmpty() || !basis2.isEmpty() || !basis3.isEmpty(); }
};

class TWorkPeriod {
public:
    int period_id = -1;
    TPeriod period;
    QString post;
    QString post_staff;
    QString list12;
    QString dopTariff;
    QString utClass;
    QString stag;
    QString rate;
    QString hours;
    QString comment;
    QString factMH;
    QString TerrCond;
    QString factDM;
    std::array<QString, 3> basis;
    std::array<int, 3> basisID{-1, -1, -1};
};

class TEmployee {
public:
    int empl_id = -1;
    QString num;
    QString fam;
    QString nam;
    QString ot;
    QString pensionDate;
    QString address;
    int fired = 0;
    QString docCheckResult;
    QString birthDate;
    std::vector<TWorkPeriod> workPeriod;
};

// The eight period texts that a list and each of its subdivisions carry: two navigation periods
// and two heating seasons.
class TPeriodPairs {
public:
    QString nav1beg, nav1end, nav2beg, nav2end;
    QString ot1beg, ot1end, ot2beg, ot2end;

    // The empty date mask is stored as the empty string.
    void setNav1(const QString &begPer, const QString &endPer);
    void setNav2(const QString &begPer, const QString &endPer);
    void setOt1(const QString &begPer, const QString &endPer);
    void setOt2(const QString &begPer, const QString &endPer);
    // 1 gives the first period, any other number the second.
    QString getNavBeg(int numPer) const { return numPer == 1 ? nav1beg : nav2beg; }
    QString getNavEnd(int numPer) const { return numPer == 1 ? nav1end : nav2end; }
    QString getOtBeg(int numPer) const { return numPer == 1 ? ot1beg : ot2beg; }
    QString getOtEnd(int numPer) const { return numPer == 1 ? ot1end : ot2end; }
};

class TSubdivision : public TPeriodPairs {
public:
    int subdiv_id = -1;
    int version = 0; // the stored row version when loaded (db/rowversion.h)
    QString num;
    QString name;
    QString discript;
    QString attDate;
    QString specDate;
    QString manufName;
    QString manufDiscr;
    QString sectName;
    QString sectDiscr;
    QString address;
    QString byNameListType;
    QStringList actTypes;
    std::vector<TListPosition> pos;
    std::vector<TEmployee> empl;

    // num + " " + name, and ", " + section when there is one.
    QString getName() const;
};

class TTheList : public TPeriodPairs {
public:
    int list_id = -1;
    int version = 0; // the stored version of the list card when loaded (db/rowversion.h)
    int accPK = 0;
    QString date;
    QString year;
    int period = 0;
    bool isProgrTotal = false;
    QString checkStatus;
    QString listType;
    QString num;
    QString name;
    QString orgType;
    QString discript;
    QString address;
    QStringList actTypes;
    std::unique_ptr<TOfficial> dir;
    std::unique_ptr<TOfficial> bossOK;
    std::unique_ptr<TOfficial> bossPK;
    std::vector<TSubdivision> subdiv;

    TTheList() = default;
    TTheList(const TTheList &other);
    TTheList &operator=(const TTheList &other);
    TTheList(TTheList &&) = default;
    TTheList &operator=(TTheList &&) = default;

    QString getActivityAsString() const;
    int getPosCount() const;
    int getEmplCount() const;
    // The reporting period by the list's own rule (the last quarter of the period, or the whole
    // span with a progressive total).
    TPeriod getPeriod() const;
    // "9 месяцев (с 01.07.2024 по 30.09.2024)".
    QString getPeriodInStr() const;
};

// The tag of one row of the editor grids: which stored record the row shows.
class TDBData {
public:
    static inline const QStringList kUtClasses{QStringLiteral("В3.1"), QStringLiteral("В3.2"), QStringLiteral("В3.3"),
                                               QStringLiteral("В3.4"), QStringLiteral("О4")};

    qint16 rowType = 1; // 1: first row of an employee or a position row; 2: a further work period
    QList<bool> SelectedUT;
    int id = -1;
    int period_id = -1;
    bool fired = false;
    std::array<int, 3> privbasis_id{-1, -1, -1};
    // Identifies the row for the error list. Drawn from a process-wide counter, so two rows never
    // share it (and so never share their messages).
    int rowId;

    TDBData();
    // Copies everything but fired (rowId included).
    void clone(TDBData &dest) const;
    void setSelectedUT(const QString &ut);
    void clearSelectedUT();
};

// The copy buffer of the subdivision editor, kept for the whole run.
class TBuffer {
public:
    std::vector<TListPosition> positions;
    std::vector<TEmployee> empls;

    void addPosition(const TListPosition *pos)
    {
        if (pos)
            positions.push_back(*pos);
    }
    void addEmpl(const TEmployee *empl)
    {
        if (empl)
            empls.push_back(*empl);
    }
    void clearPosBuffer() { positions.clear(); }
    void clearNameListBuffer() { empls.clear(); }
};
