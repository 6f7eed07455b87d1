#pragma once

#include <QString>

#include <functional>

class HistoryRecorder;
class RegisterReader;
class SlipFile;

// "Ripristina": a deleted slip brought back after a question, with its
// history and the notice when it changed meanwhile.
class RestoreFlow
{
public:
    // `follow` shows the register as it is now in the window that asked.
    RestoreFlow(SlipFile& file, RegisterReader& reader, HistoryRecorder& history,
                std::function<void()> follow);

    // The deleted slip at `record`, shown as number `number`.
    void run(qint64 record, const QString& number);

private:
    SlipFile& file_;
    RegisterReader& reader_;
    HistoryRecorder& history_;
    std::function<void()> follow_;
};
