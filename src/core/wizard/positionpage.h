#pragma once

#include <QString>
#include <QStringList>

class TMPage;
class TOrgMasterModel;

// The fields of a position page with their rules: a basis refills the list codes and sets the
// tariff box; a list code sets the tariff box and fills an empty classifier name.
class TPositionPage {
public:
    explicit TPositionPage(const TOrgMasterModel &wizard) : fWizard(wizard) {}

    void setBasis(TMPage &page, int i, const QString &value);
    void setList12(TMPage &page, const QString &value);
    QStringList listCodes(const TMPage &page) const;
    // The tariff box may be changed by hand only for an exempt list code.
    bool tariffEnabled(const TMPage &page) const;
    // The working-conditions classes the position may take: those the tariff rules name for its
    // bases in the reporting period, else the whole classifier.
    QStringList classes(const TMPage &page) const;
    // Whether the tariff box is ticked: the position then has the tariff mark.
    static bool tariffOn(const TMPage &page);
    // The class and the special assessment date are asked for only with the additional tariff.
    static bool classEnabled(const TMPage &page) { return tariffOn(page); }
    // Ticking the box gives the position the classifier's tariff mark; clearing it also clears the
    // class and its date.
    void setTariff(TMPage &page, bool on);

private:
    void updateTariff(TMPage &page);

    const TOrgMasterModel &fWizard;
};
