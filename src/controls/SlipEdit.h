#pragma once

#include <QLineEdit>

// A one-line edit box whose typing limit restrains only the user: text that
// the program puts in is held whole (QLineEdit::setMaxLength would cut it).
// With upper case on, whatever is put in, by the user or by the program, is
// held, shown and read back in capitals.
class SlipEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SlipEdit(QWidget* parent = nullptr);

    void setTypingLimit(int limit);
    int typingLimit() const { return typingLimit_; }

    void setUpperCase(bool on);
    bool upperCase() const { return upperCase_; }

protected:
    bool event(QEvent* event) override;

private:
    friend class SlipEditValidator;

    void applyUpperCase();

    int typingLimit_ = 32767;
    bool upperCase_ = false;
    bool userInput_ = false; // inside an event through which the user edits
    int heldLength_ = 0;     // the text's length before the change in hand
};
