#include "app/MainControls.h"

#include "app/SlipListModel.h"
#include "controls/CClock.h"
#include "controls/SlipEdit.h"
#include "controls/SlipListView.h"
#include "controls/UpDown.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <type_traits>

namespace {

const QColor Navy(0, 0, 128);

// "MS Sans Serif" where it exists, else the first of its look-alikes that
// does, else the nearest plain sans-serif face. The face is chosen once:
// asked for one that is missing, the system would look for a stand-in at
// every size and weight, a good part of the time the window takes to show.
QStringList WindowFamilies()
{
    static const QStringList families = [] {
        QStringList wanted{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
        // The installed names only: asking after a missing one by name would
        // look for what it stands for, as slow as the stand-in itself.
        const QStringList installed = QFontDatabase::families();
        for (const QString& family : wanted)
            if (installed.contains(family, Qt::CaseInsensitive))
                return QStringList{family};
        return wanted;
    }();
    return families;
}

QFont WindowFont(ControlFont face)
{
    QFont font;
    font.setFamilies(WindowFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(face.pixels);
    font.setBold(face.bold);
    return font;
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == colour && palette.color(QPalette::Text) == colour)
        return; // inherited already
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// The fixed settings of a kind, those no row of the table changes.
void SetUpKind(TMainFM&, SlipEdit* edit, const ControlEntry& entry)
{
    if (entry.limits.maxLength > 0)
        edit->setTypingLimit(entry.limits.maxLength);
    edit->setText(QString::fromUtf8(entry.caption));
    edit->setReadOnly(entry.flags & ReadOnly);
    edit->setUpperCase(entry.flags & UpperCase);
}

void SetUpKind(TMainFM& window, TUpDown* upDown, const ControlEntry& entry)
{
    upDown->setRange(entry.limits.min, entry.limits.max);
    upDown->setIncrement(entry.limits.increment);
    upDown->setPosition(entry.limits.position);
    upDown->setAssociate(window.*entry.limits.associate);
}

void SetUpKind(TMainFM&, QPushButton* button, const ControlEntry& entry)
{
    button->setText(QString::fromUtf8(entry.caption));
    button->setAutoDefault(false);
    button->setDefault(false);
}

// A label as wide and high as its caption in the face that stands in for
// the design's. One that would then pass its parent's right edge keeps its
// caption whole with the least change: a smaller face for it alone.
void FitToCaption(QLabel* label)
{
    const int room = label->parentWidget()->width() - label->x();
    QFont font = label->font();
    while (label->sizeHint().width() > room && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
        label->setFont(font);
    }
    label->resize(label->sizeHint());
}

void SetUpKind(TMainFM&, QLabel* label, const ControlEntry& entry)
{
    label->setText(QString::fromUtf8(entry.caption));
    label->setAlignment(((entry.flags & Centred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop);
    if (!(entry.flags & FixedSize))
        FitToCaption(label);
}

void SetUpKind(TMainFM&, QGroupBox* box, const ControlEntry& entry)
{
    box->setTitle(QString::fromUtf8(entry.caption));
}

void SetUpKind(TMainFM& window, QListView* list, const ControlEntry&)
{
    list->setModel(window.ListModel);
    list->setUniformItemSizes(true);
    // A long register shows its first lines at once and lays out the rest
    // while the window answers.
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(10000);
    // Scrolled by pixels, in steps of one line: by items, the view would copy
    // the place of every line at each layout.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setTextElideMode(Qt::ElideNone); // a line is never cut, only scrolled
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    list->setPalette(palette);
}

void SetUpKind(TMainFM&, QFrame* panel, const ControlEntry&)
{
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    panel->setPalette(palette);
}

void SetUpKind(TMainFM& window, TClock* clock, const ControlEntry&)
{
    clock->setClkArrowColor(Navy);
    // The application workspace's stand-in: Dark is the button shadow that
    // raises the marks, and must stay apart from the face.
    clock->setClkFaceColor(window.palette().color(QPalette::Mid));
    clock->setSecArrow(true);
    clock->setDifHour(0);
    clock->setDifMinute(0);
}

QColor ColourOf(const TMainFM& window, ControlColour colour)
{
    switch (colour) {
    case ControlColour::Black:
        return Qt::black;
    case ControlColour::White:
        return Qt::white;
    case ControlColour::Navy:
        return Navy;
    case ControlColour::Lime:
        return QColor(0, 255, 0);
    case ControlColour::Red:
        return QColor(255, 0, 0);
    case ControlColour::WindowText:
        break;
    }
    return window.palette().color(QPalette::Active, QPalette::WindowText);
}

} // namespace

void TMainFM::buildControls()
{
    setFixedSize(507, 473);
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, Navy);
    setPalette(windowPalette);
    setFont(WindowFont(Regular11));

    ListModel = new SlipListModel(Register, this);
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;

    for (const ControlEntry& entry : MainControls()) {
        std::visit(
            [&](auto member) {
                using Kind =
                    std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                QWidget* parent = entry.parent ? static_cast<QWidget*>(this->*entry.parent) : this;
                auto* control = new Kind(parent);
                this->*member = control;
                control->setObjectName(QString::fromLatin1(entry.name));
                control->setGeometry(entry.place);
                if (const QFont wanted = WindowFont(entry.font); control->font() != wanted)
                    control->setFont(wanted);
                control->setFocusPolicy(entry.focus);
                const QColor colour = ColourOf(*this, entry.colour);
                if constexpr (std::is_same_v<Kind, QPushButton>)
                    control->setProperty("fontColour", colour);
                else if constexpr (!std::is_same_v<Kind, TClock>)
                    SetTextColour(control, colour);
                if (entry.flags & Hidden)
                    control->setVisible(false);
                if ((entry.flags & FollowsRightToLeft) && rightToLeft)
                    control->setLayoutDirection(Qt::RightToLeft);
                if (entry.toolTip)
                    control->setToolTip(QString::fromUtf8(entry.toolTip));
                SetUpKind(*this, control, entry);
            },
            entry.member);
    }

    // The Tab cycle; every other control is reached with the mouse only.
    const std::span<const char* const> cycle = MainTabCycle();
    for (std::size_t i = 0; i + 1 < cycle.size(); ++i)
        setTabOrder(findChild<QWidget*>(QString::fromLatin1(cycle[i])),
                    findChild<QWidget*>(QString::fromLatin1(cycle[i + 1])));
}
