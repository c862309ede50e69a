#pragma once

// app/: what every folder uses: errors, the Ui interface to the user, settings, files, texts and dates.

#include <QString>
#include <QStringList>

// Every question and message of the core goes through this interface: a Qt implementation shows
// message boxes and file dialogs, a scripted one answers in tests, the console one in somrat-cli.
class Ui {
public:
    virtual ~Ui() = default;

    virtual void error(const QString &text) = 0;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) { error(text); }
    // True for OK / Yes.
    virtual bool confirmOkCancel(const QString &text) = 0;
    virtual bool confirmYesNo(const QString &text) = 0;
    // An information box that asks a follow-up question: true for OK.
    virtual bool informOkCancel(const QString &text) { return confirmOkCancel(text); }
    enum class Answer { Yes, No, Cancel };
    // A question with Yes, No and Cancel ("Сохранить изменения?").
    virtual Answer askYesNoCancel(const QString &text) { return confirmYesNo(text) ? Answer::Yes : Answer::No; }
    // Another user changed what this window shows: the refusal with the offer to read it again from
    // the database ("Открыть заново" / "Отмена"). True when the user agrees to lose the edits.
    virtual bool askReopen(const QString &text) { return confirmOkCancel(text); }
    // An empty result means the user cancelled.
    virtual QString chooseOpenFile(const QString &caption, const QString &filter, const QString &dir) = 0;
    // Several files at once (a year's fund files); by default one file.
    virtual QStringList chooseOpenFiles(const QString &caption, const QString &filter, const QString &dir)
    {
        const QString file = chooseOpenFile(caption, filter, dir);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    virtual QString chooseFolder(const QString &caption, const QString &dir) = 0;
    virtual QString chooseSaveFile(const QString &caption, const QString &filter, const QString &fileName) = 0;
};

// Long operations report here: the progress window, the protocol window or the console.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    void step() { setPosition(position() + 1); }
};

// Keeps the values and shows nothing.
class SilentProgress : public Progress {
public:
    void setText(const QString &text) override { fText = text; }
    QString text() const override { return fText; }
    void setPosition(int position) override { fPos = position; }
    int position() const override { return fPos; }
    void setMaximum(int maximum) override { fMax = maximum; }
    int maximum() const { return fMax; }
    void show() override { fVisible = true; }
    void hide() override { fVisible = false; }
    bool visible() const { return fVisible; }

private:
    QString fText;
    int fPos = 0;
    int fMax = 0;
    bool fVisible = false;
};

// Answers questions from a queue and records every message, for tests and batch runs.
class ScriptedUi : public Ui {
public:
    struct Message {
        // "error", "information", "warning", "okcancel", "yesno", "infookcancel", "yesnocancel", "reopen",
        // "open", "folder", "save"
        QString kind;
        QString text;
    };

    QList<Message> messages;
    QList<bool> confirmations; // answers for confirmOkCancel / confirmYesNo / informOkCancel / askReopen, in order;
                               // default true
    QList<Answer> answers;     // answers for askYesNoCancel, in order; default No
    QStringList paths;         // answers for the file and folder choices, in order; default ""

    void error(const QString &text) override { messages.append({QStringLiteral("error"), text}); }
    void information(const QString &text) override { messages.append({QStringLiteral("information"), text}); }
    void warning(const QString &text) override { messages.append({QStringLiteral("warning"), text}); }
    bool confirmOkCancel(const QString &text) override
    {
        messages.append({QStringLiteral("okcancel"), text});
        return nextConfirmation();
    }
    bool confirmYesNo(const QString &text) override
    {
        messages.append({QStringLiteral("yesno"), text});
        return nextConfirmation();
    }
    bool informOkCancel(const QString &text) override
    {
        messages.append({QStringLiteral("infookcancel"), text});
        return nextConfirmation();
    }
    Answer askYesNoCancel(const QString &text) override
    {
        messages.append({QStringLiteral("yesnocancel"), text});
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    bool askReopen(const QString &text) override
    {
        messages.append({QStringLiteral("reopen"), text});
        return nextConfirmation();
    }
    QString chooseOpenFile(const QString &caption, const QString &, const QString &) override
    {
        messages.append({QStringLiteral("open"), caption});
        return nextPath();
    }
    QString chooseFolder(const QString &caption, const QString &) override
    {
        messages.append({QStringLiteral("folder"), caption});
        return nextPath();
    }
    QString chooseSaveFile(const QString &caption, const QString &, const QString &) override
    {
        messages.append({QStringLiteral("save"), caption});
        return nextPath();
    }

    QStringList texts(const QString &kind) const
    {
        QStringList r;
        for (const auto &m : messages)
            if (m.kind == kind)
                r << m.text;
        return r;
    }

private:
    bool nextConfirmation() { return confirmations.isEmpty() ? true : confirmations.takeFirst(); }
    QString nextPath() { return paths.isEmpty() ? QString() : paths.takeFirst(); }
};
