/*
 * Both tables number their columns from 1. Each Count is one past the last column.
 */
#pragma once

// Column numbers of the editor's two tables as the checks address them.
namespace checks {

namespace PosCol {
enum : int {
    // Basis1 to Basis3 are consecutive, which choiceMade relies on when it takes basis1 + 3 as the
    // end of the basis columns.
    Num = 1, Proff = 2, Okpdtr = 3, Staff = 4, Fact = 5, Basis1 = 6, Basis2 = 7, Basis3 = 8, List12 = 9,
    DopTariff = 10, UtClass = 11, TerrCond = 12, Docs = 13, BegDate = 14, EndDate = 15, Discr = 16, AttDate = 17,
    SpecDate = 18, ChangeType = 19, Count = 20
};
}

namespace NlCol {
// Basis1 to Basis3 are consecutive here too (12 to 14).
enum : int {
    Num = 1, Snils = 2, Fam = 3, Nam = 4, Ot = 5, PensionDate = 6, BirthDate = 7, BegDate = 8, EndDate = 9, Post = 10,
    PostStaff = 11, Basis1 = 12, Basis2 = 13, Basis3 = 14, List12 = 15, DopTariff = 16, UtClass = 17, TerrCond = 18,
    Stag = 19, FactMH = 20, FactDM = 21, Rate = 22, Hours = 23, Address = 24, Comment = 25, Fire = 26, Count = 27
};
}

} // namespace checks
