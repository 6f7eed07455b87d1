#pragma once

#include <QtGlobal>

class HistoryRecorder;
class QWidget;
class RegisterReader;

// "Storico...": the history of one slip read and shown, or why it cannot be.
class HistoryFlow
{
public:
    HistoryFlow(QWidget* parent, RegisterReader& reader, HistoryRecorder& history);

    void show(qint64 record);

private:
    QWidget* parent_;
    RegisterReader& reader_;
    HistoryRecorder& history_;
};
