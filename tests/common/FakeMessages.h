#pragma once

#include "Messages.h"

#include <QList>
#include <QStringList>

// Records every message a window shows. Questions are answered from the script in answers, and
// once that is used up with answer.
class FakeMessages : public Messages {
public:
    explicit FakeMessages(bool answer = true)
        : answer(answer)
    {
    }

    void inform(const QString &text) override { informed << text; }
    bool ask(const QString &text) override
    {
        asked << text;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }

    QStringList informed;
    QStringList asked;
    QList<bool> answers;
    bool answer;
};
