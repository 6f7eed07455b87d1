#pragma once

#include <QClipboard>
#include <QLineEdit>

#include <functional>

// A one-line edit box whose typing limit restrains only the user: text that
// the program puts in is held whole (QLineEdit::setMaxLength would cut it).
// With upper case on, whatever is put in, by the user or by the program, is
// held, shown and read back in capitals.
//
// Text the user brings in takes one road whichever way it comes (typed,
// composed by an input method, pasted with Ctrl+V, Shift+Insert, the context
// menu or the middle button, dropped): pasted and dropped text is made one
// line, the entry rule may keep it out, and the typing limit and the upper
// case apply to it.
class SlipEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SlipEdit(QWidget* parent = nullptr);

    void setTypingLimit(int limit);
    int typingLimit() const { return typingLimit_; }

    void setUpperCase(bool on);
    bool upperCase() const { return upperCase_; }

    // Asked about text the user brings in, before it enters; pasted text
    // as one line. An empty answer lets it in; any other keeps all of it out
    // and is the notice that says why (see entryRefused).
    using EntryRule = std::function<QString(const QString& text, bool pasted)>;
    void setEntryRule(EntryRule rule) { entryRule_ = std::move(rule); }

    // Offered pasted text, as one line, before the entry rule: true when it
    // took the paste its own way (an amount split into its fields).
    using PasteTaker = std::function<bool(const QString& text)>;
    void setPasteTaker(PasteTaker taker) { pasteTaker_ = std::move(taker); }

    // Pastes from the clipboard or the X11 selection as the user's own paste.
    void pasteFrom(QClipboard::Mode mode);

signals:
    // Text was kept out by the entry rule. For a drop it comes once the drop
    // is over, so that the program that dragged is not kept waiting.
    void entryRefused(const QString& notice);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class SlipEditValidator;

    void applyUpperCase();
    QString refusalOf(const QString& text, bool pasted) const;
    bool takesDrop(const QString& dropped) const;
    void offerCopyUnlessTaken(QDragMoveEvent* event) const;

    int typingLimit_ = 32767;
    bool upperCase_ = false;
    bool userInput_ = false; // inside an event through which the user edits
    int heldLength_ = 0;     // the text's length before the change in hand
    EntryRule entryRule_;
    PasteTaker pasteTaker_;
};
