#pragma once

#include "shell/MessageDialogs.h"

#include <QDialog>

class QPushButton;

// The modal message dialog of every question and notice: caption, icon and
// buttons by kind; Enter presses the first button, Esc the last; the close
// box answers Cancel; centred on the screen, text wrapped at half its width.
class MessageForm : public QDialog
{
    Q_OBJECT
public:
    MessageForm(DialogKind kind, const QString& text, QWidget* parent = nullptr);

    DialogAnswer answer() const { return answer_; }
    QList<QPushButton*> buttons() const { return buttons_; }

    static QString captionFor(DialogKind kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addButton(const QString& caption, DialogAnswer answer);

    DialogAnswer answer_ = DialogAnswer::Cancel;
    DialogAnswer escapeAnswer_ = DialogAnswer::Cancel;
    bool answered_ = false;
    QList<QPushButton*> buttons_;
};
