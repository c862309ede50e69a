#pragma once

// Column numbers of the two tables of the subdivision editor. The checks, the save, copy and paste
// and the list writer address cells by these names; column 0 of every data row carries the row
// record (TDBData) and the select box.

#include <QStringList>

// The positions table (staff schedule rows that give a right to early pension).
namespace PosCol {
inline constexpr int Select = 0;      // select box; its state is kept as the mark of column Num
inline constexpr int Num = 1;         // "№ п/п", running number
inline constexpr int Proff = 2;       // "Профессия"
inline constexpr int Okpdtr = 3;      // "По ОКПДТР с учетом списка"
inline constexpr int Staff = 4;       // "Численность по штатному расписанию", decimal
inline constexpr int Fact = 5;        // "Фактическая численность", whole number
inline constexpr int Basis1 = 6;      // "Основание льготы 1"
inline constexpr int Basis2 = 7;      // "Основание льготы 2"
inline constexpr int Basis3 = 8;      // "Основание льготы 3"
inline constexpr int List12 = 9;      // "Позиция по списку №1,2"
inline constexpr int DopTariff = 10;  // "Доп. тариф": "", "ДТ", or the automatic marks "ДТ*" and "*"
inline constexpr int UtClass = 11;    // "Классы УТ", joined by "; "
inline constexpr int TerrCond = 12;   // "Территориальные условия"
inline constexpr int Docs = 13;       // "Подтвержд. документы"
inline constexpr int BegDate = 14;    // "Дата ввода в шт. расписание"
inline constexpr int EndDate = 15;    // "Дата вывода из шт. расписания"
inline constexpr int Discr = 16;      // "Характер работы"
inline constexpr int AttDate = 17;    // "Дата аттестации позиции"
inline constexpr int SpecDate = 18;   // "Дата специальной оценки"
inline constexpr int ChangeType = 19; // "Тип изменения позиции перечня"
inline constexpr int Count = 20;
} // namespace PosCol

// The name list: one row per work period; the first row of an employee also holds the employee.
namespace NlCol {
inline constexpr int Select = 0; // select box; its state is kept as the mark of column Num
inline constexpr int Num = 1;    // "№ п/п"
inline constexpr int Snils = 2;  // "Страховой номер"; the fire flag is kept as the mark of this column
inline constexpr int Fam = 3;    // "Фамилия"
inline constexpr int Nam = 4;    // "Имя"
inline constexpr int Ot = 5;     // "Отчество"
inline constexpr int PensionDate = 6; // "Дата выхода на пенсию"
inline constexpr int BirthDate = 7;   // "Дата рождения"
inline constexpr int BegDate = 8;     // "Дата начала периода работы"
inline constexpr int EndDate = 9;     // "Дата окончания периода работы"
inline constexpr int Post = 10;       // "Должность"
inline constexpr int PostStaff = 11;  // "Профессия по штатному расписанию"
inline constexpr int Basis1 = 12;     // "Основание льготы 1"
inline constexpr int Basis2 = 13;     // "Основание льготы 2"
inline constexpr int Basis3 = 14;     // "Основание льготы 3"
inline constexpr int List12 = 15;     // "Позиция по списку №1,2"
inline constexpr int DopTariff = 16;  // "Доп. тариф"
inline constexpr int UtClass = 17;    // "Класс УТ"
inline constexpr int TerrCond = 18;   // "Территориальные условия"
inline constexpr int Stag = 19;       // "Основание исчисления стажа"
inline constexpr int FactMH = 20;     // "Месяцев или часов (прыжков)"
inline constexpr int FactDM = 21;     // "Дней или минут"
inline constexpr int Rate = 22;       // "Ставка"
inline constexpr int Hours = 23;      // "Часы"
inline constexpr int Address = 24;    // "Адрес"
inline constexpr int Comment = 25;    // "Примечание"
inline constexpr int Fire = 26;       // "Увольнение в следующем периоде": fire box
inline constexpr int Count = 27;

// Columns that belong to the employee rather than to the work period: repeated read-only in the
// further period rows of the employee.
inline bool isEmployeeColumn(int column)
{
    return (column >= Snils && column <= BirthDate) || column == Address;
}
} // namespace NlCol

// The header texts of the two tables, one per column (the box columns have none). Spreadsheets of
// the tables use the same captions.
const QStringList &positionHeaders();
const QStringList &nameListHeaders();

// The selection boxes: where each is clicked and where its state is kept.
enum class TBoxType { btNlFire, btNlSelect, btPosSelect };
