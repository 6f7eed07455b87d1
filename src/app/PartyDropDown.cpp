/*
 * Offers matching parties in a popup list under a slip field while the keyboard stays with the
 * field. Each edit by the user runs refresh(), which asks the index for offers, fills the list and
 * places it; the event filter then turns keys into moves, a choice or closing. A row of list_ is a
 * position in offers_, so both are refilled together before the list is shown. list_ stays null
 * until there are first offers to show, so the paths from outside test it, mostly through
 * isOpen(), before using it.
 */
#include "app/PartyDropDown.h"

#include "controls/SlipEdit.h"
#include "shell/FailureGuard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

namespace {

// A payee "Comune" with detail "1234" reads "Comune  —  c/c 1234"; without a detail the dash is
// left out too.
QString OfferText(PartyIndex::Kind kind, const PartyIndex::Offer& offer)
{
    const QString dash = QStringLiteral("  \u2014  ");
    switch (kind) {
    case PartyIndex::Kind::Payee:
        return offer.detail.isEmpty() ? offer.name
                                      : offer.name + dash + QStringLiteral("c/c ") + offer.detail;
    case PartyIndex::Kind::Payer:
    case PartyIndex::Kind::Account:
        return offer.detail.isEmpty() ? offer.name : offer.name + dash + offer.detail;
    }
    return offer.name;
}

} // namespace

PartyDropDown::PartyDropDown(SlipEdit* field, PartyIndex::Kind kind, PartyIndexBuilder& index,
                             Chosen chosen)
    : QObject(field), field_(field), kind_(kind), index_(index), chosen_(std::move(chosen))
{
    // Installed after the field's key filters, so it sees the keys first.
    field->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText(), so a field filled by the
    // program opens no list.
    connect(field, &QLineEdit::textEdited, this,
            [this] { Guarded(field_, [this] { refresh(); }); });
}

PartyDropDown::~PartyDropDown()
{
    // The list is a window without a parent, so no QObject parent would delete it.
    delete list_;
}

bool PartyDropDown::isOpen() const
{
    return list_ && list_->isVisible();
}

void PartyDropDown::refresh()
{
    offers_ = index_.offers(kind_, field_->text(), MaxOffers);
    // A list opened under a field without focus would miss the FocusOut that closes it.
    if (offers_.empty() || !field_->hasFocus()) {
        close();
        return;
    }
    if (!list_) {
        // A window of its own that never takes the keyboard from the field,
        // made when first needed.
        list_ = new QListWidget;
        list_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        list_->setAttribute(Qt::WA_ShowWithoutActivating);
        list_->setFocusPolicy(Qt::NoFocus);
        list_->setObjectName(field_->objectName() + QStringLiteral("Offerte"));
        list_->setUniformItemSizes(true);
        list_->setFont(field_->font());
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(list_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { choose(list_->row(item)); });
    }
    list_->clear();
    for (const PartyIndex::Offer& offer : offers_)
        list_->addItem(OfferText(kind_, offer));
    list_->setCurrentRow(-1); // nothing chosen until the user moves
    place();
    list_->show();
    list_->raise();
}

void PartyDropDown::complete()
{
    if (!field_->hasFocus() || field_->text().trimmed().isEmpty())
        return;
    // Taken before refresh(), which replaces offers_ and clears the current row. The record is
    // remembered rather than the row: if two new offers come in ahead of row 2, the same party is
    // chosen again at row 4.
    const int row = isOpen() ? list_->currentRow() : -1;
    const qint64 chosen = row >= 0 ? offers_[std::size_t(row)].record : -1;
    refresh();
    if (chosen < 0 || !isOpen())
        return;
    for (std::size_t at = 0; at < offers_.size(); ++at)
        if (offers_[at].record == chosen)
            list_->setCurrentRow(int(at));
}

void PartyDropDown::place()
{
    const int rows = list_->count();
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 16;
    const int width = std::max(field_->width(), list_->sizeHintForColumn(0) + 24);
    // With 5 rows of 18 and a frame of 1 the list is 92 high. Under a field at y 1000 that is 24
    // high it would span 1024 to 1115; on a desk ending at 1079 it is moved above the field, to
    // 908 to 999.
    QRect under(field_->mapToGlobal(QPoint(0, field_->height())),
                QSize(width, rows * rowHeight + 2 * list_->frameWidth()));
    if (const QScreen* screen = field_->screen()) {
        const QRect desk = screen->availableGeometry();
        if (under.bottom() > desk.bottom())
            under.moveBottom(field_->mapToGlobal(QPoint(0, 0)).y() - 1);
        if (under.right() > desk.right())
            under.moveRight(desk.right());
    }
    list_->setGeometry(under);
}

void PartyDropDown::close()
{
    if (list_)
        list_->hide();
}

void PartyDropDown::move(int step)
{
    const int rows = list_->count();
    int row = list_->currentRow() + step;
    // Wraps at both ends, and from no choice (-1) Down gives row 0 while Up gives -2 and so the
    // last row.
    row = row < 0 ? rows - 1 : row >= rows ? 0 : row;
    list_->setCurrentRow(row);
}

void PartyDropDown::choose(int row)
{
    close();
    if (row < 0 || std::size_t(row) >= offers_.size())
        return;
    // A copy, so the offer outlives any refresh() that the callback leads to.
    const PartyIndex::Offer offer = offers_[std::size_t(row)];
    Guarded(field_, [&] { chosen_(offer); });
}

bool PartyDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != field_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::Hide:
        close();
        break;
    case QEvent::ShortcutOverride:
        // Esc and Enter belong to the list while it is open.
        if (isOpen()) {
            // Accepting the override makes Qt deliver the key as a plain KeyPress, handled below,
            // instead of firing a shortcut bound to it.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::KeyPress: {
        if (!isOpen())
            break;
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            move(1);
            return true;
        case Qt::Key_Up:
            move(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (list_->currentRow() >= 0) {
                choose(list_->currentRow());
                return true;
            }
            // With no row chosen Enter is not consumed: the list closes and the key goes on to the
            // field.
            close();
            break;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            close();
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
