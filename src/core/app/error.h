#pragma once

#include <QString>

#include <stdexcept>

// An expected failure with a Russian message for the user (a bad date text, a failed statement).
class SomratError : public std::runtime_error {
public:
    explicit SomratError(const QString &message) : std::runtime_error(message.toStdString()), fMessage(message) {}
    const QString &message() const { return fMessage; }

private:
    QString fMessage;
};
