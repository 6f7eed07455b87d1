/*
 * Builds one modal message from its kind and text, and keeps the answer for the caller to read
 * once exec() returns. The constructor picks caption, icon and buttons by kind, along with the
 * answer Escape will give. A button, Escape or the close box then stores an answer before the
 * dialog ends.
 */
#include "shell/MessageForm.h"

#include "shell/ApplicationTitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// With hasIcon false the returned pixmap only fills the return value, and the constructor makes no
// icon label.
QStyle::StandardPixmap iconFor(DialogKind kind, bool& hasIcon)
{
    hasIcon = true;
    switch (kind) {
    case DialogKind::Error:
    case DialogKind::DefaultReport:
        return QStyle::SP_MessageBoxCritical;
    case DialogKind::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case DialogKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case DialogKind::Notice:
        break;
    }
    hasIcon = false;
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

QString MessageForm::captionFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Error:
        return QStringLiteral("Error");
    case DialogKind::Confirmation:
        return QStringLiteral("Confirm");
    case DialogKind::Information:
        return QStringLiteral("Information");
    case DialogKind::Notice:
    case DialogKind::DefaultReport:
        break;
    }
    return ApplicationTitle();
}

MessageForm::MessageForm(DialogKind kind, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MessageForm"));
    setWindowTitle(captionFor(kind));
    setModal(true);
    // Qt adds the application's display name to the caption it hands the
    // system ("Error — BralvixI_CH8_BIS"); a message's caption is its kind's
    // alone. The system takes it when the native window is made. create(),
    // unlike winId(), leaves the other windows' controls without native
    // windows of their own.
    const QString displayName = QGuiApplication::applicationDisplayName();
    // An unset display name reads back as the application name, so there is nothing to suspend
    // then. Otherwise the caption must already be set, and the name comes back right after
    // create(), since it belongs to the whole application.
    if (displayName != QCoreApplication::applicationName()) {
        QGuiApplication::setApplicationDisplayName(QString());
        create();
        QGuiApplication::setApplicationDisplayName(displayName);
    }

    auto* top = new QHBoxLayout;
    bool hasIcon = false;
    const auto pixmap = iconFor(kind, hasIcon);
    if (hasIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    // A carriage return alone starts a new line, as in the program's messages.
    QString shown = text;
    // The pairs go first: replacing single carriage returns before them would turn "A\r\nB" into
    // A, a blank line and B.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    label->setText(shown);
    label->setWordWrap(true);
    // Wrapped at half the screen's width, and only there: a wrapping label
    // would otherwise pick a narrow width of its own and break a short line.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int half = screen->availableGeometry().width() / 2;
        int longest = 0;
        for (const QString& line : shown.split(QChar('\n')))
            longest = std::max(longest, label->fontMetrics().horizontalAdvance(line) + 1);
        // With 1920 pixels available, half is 960: a longest line of 301 gives a minimum of 301
        // and stays whole, while one of 1500 pins both limits to 960 and wraps.
        label->setMinimumWidth(std::min(longest, half));
        label->setMaximumWidth(half);
    }
    top->addWidget(label, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);

    // Escape gives the kind's declining answer, or OK where that is the only button.
    switch (kind) {
    case DialogKind::Confirmation:
        addButton(QStringLiteral("OK"), DialogAnswer::Ok);
        addButton(QStringLiteral("Cancel"), DialogAnswer::Cancel);
        escapeAnswer_ = DialogAnswer::Cancel;
        break;
    case DialogKind::Information:
        addButton(QStringLiteral("&Yes"), DialogAnswer::Yes);
        addButton(QStringLiteral("&No"), DialogAnswer::No);
        escapeAnswer_ = DialogAnswer::No;
        break;
    default:
        addButton(QStringLiteral("OK"), DialogAnswer::Ok);
        escapeAnswer_ = DialogAnswer::Ok;
        break;
    }
    for (QPushButton* button : buttons_)
        row->addWidget(button);
    row->addStretch();
    // Enter therefore answers OK or Yes. The switch must have added at least one button by now, as
    // first() needs a list that is not empty.
    buttons_.first()->setDefault(true);
    buttons_.first()->setFocus();
    // The dialog keeps to the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageForm::addButton(const QString& caption, DialogAnswer answer)
{
    auto* button = new QPushButton(caption, this);
    // The name keeps the ampersand, so the Yes button is found as "&Yes".
    button->setObjectName(caption);
    connect(button, &QPushButton::clicked, this, [this, answer] {
        // Stored before done(), which ends exec(); answered_ keeps a later close event from
        // turning the answer into Cancel.
        answer_ = answer;
        answered_ = true;
        done(QDialog::Accepted);
    });
    buttons_.append(button);
}

void MessageForm::keyPressEvent(QKeyEvent* event)
{
    // Handled here because the base class would reject the dialog without storing escapeAnswer_.
    // Other keys go on to it, among them Enter, which clicks the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        answer_ = escapeAnswer_;
        answered_ = true;
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(event);
}

void MessageForm::closeEvent(QCloseEvent* event)
{
    // The dialog's own close box (or Alt+F4) answers Cancel, whatever buttons it shows.
    if (!answered_)
        answer_ = DialogAnswer::Cancel;
    // The base class rejects a visible dialog here, which ends exec(), so the answer has to be in
    // place first.
    QDialog::closeEvent(event);
}

void MessageForm::showEvent(QShowEvent* event)
{
    // The base class may place the dialog itself, so it runs before the centring. On a 1920 by
    // 1080 screen at the origin, a 400 by 200 frame then lands at (760, 440).
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}
