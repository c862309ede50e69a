/*
 * Helpers for the check tests. TestTable is an in-memory CheckTable that numbers rows from 1 (row
 * 0, the header, has no storage) and keeps the empty entry row last. captions turns an error list
 * into sorted captions. Fixture builds one subdivision's position and name tables, hands them and
 * a CheckContext to a TTest, and runAll drives the row steps of the full check over them.
 */
#pragma once

#include "checks/ttest.h"

#include "editor/columns.h"

#include <QMap>

#include <vector>

// A plain table for the check tests: row 0 is the header, the last row the empty entry row.
class TestTable : public checks::CheckTable {
public:
    explicit TestTable(int columns) : fColumns(columns) { addRow({}); } // the entry row

    // A data row from {column: text}, inserted before the entry row. Returns its row number.
    int add(const QMap<int, QString> &cells, qint16 rowType = 1)
    {
        // Every key in cells must be a column below fColumns. The row is sized to fColumns, so
        // columns not named stay empty.
        std::vector<QString> r(static_cast<size_t>(fColumns));
        for (auto it = cells.begin(); it != cells.end(); ++it)
            r[size_t(it.key())] = it.value();
        TDBData d;
        d.rowType = rowType;
        // Inserting before end() - 1 keeps the entry row last. rows and data grow together, so row
        // n's texts and its TDBData share index n - 1.
        rows.insert(rows.end() - 1, r);
        data.insert(data.end() - 1, d);
        // This is the new row's number. After the constructor rows holds only the entry row, so
        // the first add leaves two rows and returns 1.
        return int(rows.size()) - 1;
    }
    void removeRow(int row)
    {
        // Row numbers run one above the vector index, since row 0 is the header.
        rows.erase(rows.begin() + (row - 1));
        data.erase(data.begin() + (row - 1));
    }

    // One more than the stored rows, to count header row 0. One data row plus the entry row gives
    // 3.
    int rowCount() const override { return int(rows.size()) + 1; }
    int columnCount() const override { return fColumns; }
    const QString &cell(int row, int column) const override
    {
        // Rows and columns outside the table get this empty string, so the method can still return
        // a reference.
        static const QString none;
        return row >= 1 && row <= int(rows.size()) && column < fColumns ? rows[size_t(row - 1)][size_t(column)] : none;
    }
    void setCell(int row, int column, const QString &text) override { rows[size_t(row - 1)][size_t(column)] = text; }
    // Row 0, the header, has no TDBData and gives nullptr.
    const TDBData *rowData(int row) const override { return row >= 1 ? &data[size_t(row - 1)] : nullptr; }

    std::vector<std::vector<QString>> rows;
    std::vector<TDBData> data;

private:
    void addRow(const QMap<int, QString> &) { rows.emplace_back(size_t(fColumns)); data.emplace_back(); }
    int fColumns;
};

// Sorted, so tests compare which captions were listed, whatever order the check listed them in.
inline QStringList captions(const checks::ErrorList &l)
{
    QStringList r;
    for (int i = 0; i < l.size(); ++i)
        r << l.at(i).caption;
    r.sort();
    return r;
}

using namespace checks;
using Cells = QMap<int, QString>;

// One subdivision of a first-quarter 2023 list: a position and two employees, one with two periods.
struct Fixture {
    // errors is declared before t because members are built in declaration order and t is
    // constructed from errors.
    ErrorList errors;
    // The position table has 20 columns and the name list 27. Each starts with only its entry row.
    TestTable pos{20};
    TestTable names{27};
    TTest t{errors};

    Fixture()
    {
        CheckContext ctx;
        // The first quarter of 2023 is the reporting period, and the work periods below lie inside
        // it.
        ctx.boundPeriod = TPeriod(QStringLiteral("01.01.2023"), QStringLiteral("31.03.2023"));
        ctx.year = 2023;
        ctx.classifiers.bases = CodeList({"27-1", "27-2", "27-ПД"});
        ctx.classifiers.changeTypes = CodeList({"НОВАЯ", "УДАЛЕНА"});
        ctx.classifiers.utClasses = CodeList({"В3.1", "В3.2"});
        ctx.classifiers.list12 = CodeList({"1010100а"});
        t.setContext(ctx);
        t.setTables(&pos, &names);
        pos.add({{PosCol::Num, "1"}, {PosCol::Proff, "Токарь"}, {PosCol::Staff, "1"}, {PosCol::Fact, "1"},
                 {PosCol::Basis1, "27-1"}, {PosCol::List12, "1010100а"}, {PosCol::Docs, "Приказ 1"},
                 {PosCol::BegDate, "01.01.2020"}});
        // Ivanov's two rows share his SNILS and name. The second, added with row type 2, covers
        // February and March.
        const Cells ivanov{{NlCol::Snils, "112-233-445 95"}, {NlCol::Fam, "Иванов"}, {NlCol::Nam, "Иван"}};
        Cells p1 = ivanov;
        p1.insert({{NlCol::Num, "1"}, {NlCol::BegDate, "01.01.2023"}, {NlCol::EndDate, "31.01.2023"},
                   {NlCol::PostStaff, "Токарь"}, {NlCol::Basis1, "27-1"}, {NlCol::List12, "1010100а"}});
        names.add(p1);
        Cells p2 = p1;
        p2[NlCol::BegDate] = "01.02.2023";
        p2[NlCol::EndDate] = "31.03.2023";
        names.add(p2, 2);
        // Petrov starts as a copy of Ivanov's first period, so he keeps its dates, position and
        // basis. His number, SNILS and name are replaced.
        Cells petrov = p1;
        petrov.insert({{NlCol::Num, "2"}, {NlCol::Snils, "000-029-999 00"}, {NlCol::Fam, "Петров"},
                       {NlCol::Nam, "Пётр"}});
        names.add(petrov);
    }

    // The row steps of the full check, in its order.
    void runAll()
    {
        // For each position row, the row itself, the periods and the additional tariff are tested
        // in that order.
        for (int r = 1; r <= pos.lastDataRow(); ++r) {
            t.testPositionRow(r);
            t.testPositionPeriods(false, false);
            t.testDopTariff(Target::Positions, r);
        }
        // beginPass and endPass bracket the loop over the name-list rows.
        t.beginPass();
        for (int r = 1; r <= names.lastDataRow(); ++r) {
            t.doSetOfEmplTest(r);
            t.doSetOfNameListTest(r, NlCol::BegDate);
            t.testDopTariff(Target::NameList, r);
            t.testStavkaADV1(r);
        }
        t.endPass();
        t.testSezonPeriods(false, false, false, false);
        // The fact counts are invalidated after the name-list pass. checkFact then runs for every
        // position row.
        t.fact().invalidate();
        for (int r = 1; r <= pos.lastDataRow(); ++r)
            t.fact().checkFact(r, false);
    }
};
