#include "support/AppTestCase.h"
#include "support/RecordBytes.h"

#include "controls/CClock.h"
#include "controls/SlipEdit.h"
#include "controls/UpDown.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>

// The main window's controls by the rules of its design: each inside its
// group, none over another, the typing limits within the register's fields,
// the captions and faces users read, and the window's Tab cycle.
class TestMainWindow : public AppTestCase
{
    Q_OBJECT

    QWidget* control(const QString& name) { return w_->findChild<QWidget*>(name); }

    // The controls of the design: the window's own and those of its groups.
    QList<QWidget*> controls()
    {
        QList<QWidget*> all;
        for (QWidget* c : w_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || c->objectName().isEmpty())
                continue;
            all << c;
            if (qobject_cast<QGroupBox*>(c))
                all << c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        }
        return all;
    }
    static QRect titleOf(QGroupBox* box)
    {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                            box);
    }
    // The copy counter's field, kept hidden for good.
    static bool hiddenForGood(const QWidget* c) { return c->objectName() == "EditC"; }

    static const QStringList& theCycle()
    {
        static const QStringList cycle = {
            "CCNR",      "IMPORTO",  "CENTES",     "INTEST1", "INTEST2", "CAUSAL1",
            "CAUSAL2",   "ESEG1",    "ESEG2",      "VIA",     "CAP",     "LOCAL",
            "StampaBtn", "ListBox1", "PreviewBtn", "Edit3",   "NUOVOBTN"};
        return cycle;
    }

private slots:
    void initTestCase() { QVERIFY(start()); }
    void cleanupTestCase() { finish(); }

    // Equal minimum and maximum sizes are what keeps the user from resizing the window, so the
    // maximize button has to be absent too.
    void window()
    {
        QCOMPARE(w_->size(), QSize(507, 473));
        QCOMPARE(w_->minimumSize(), w_->maximumSize());
        QCOMPARE(w_->palette().color(QPalette::Window), QColor(0, 0, 128));
        const Qt::WindowFlags flags = w_->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The available area leaves out task bars and the like, so the title bar must not start
        // beneath one.
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(w_->frameGeometry().left() >= desk.left());
        QVERIFY(w_->frameGeometry().top() >= desk.top());
        // One pixel of slack covers the rounding of odd widths. A frame wider than the desktop
        // cannot be centred without losing its left part, so it may start at the left edge
        // instead.
        QVERIFY(qAbs(w_->frameGeometry().center().x() - desk.center().x()) <= 1 ||
                w_->frameGeometry().left() == desk.left());
    }

    // Every control inside what holds it; in a group, below the group's
    // title. A label may reach above its parent with the empty top of its
    // line (the decimal comma in its large face): its caption's ink is
    // checked by tst_window_look.
    void controlsInsideWhatHoldsThem()
    {
        for (QWidget* c : controls()) {
            QWidget* parent = c->parentWidget();
            const QRect place = c->geometry();
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5 in %6")
                                      .arg(c->objectName())
                                      .arg(place.x())
                                      .arg(place.y())
                                      .arg(place.width())
                                      .arg(place.height())
                                      .arg(parent->objectName());
            if (qobject_cast<QLabel*>(c)) {
                QVERIFY2(place.left() >= 0 && place.right() < parent->width() &&
                             place.bottom() < parent->height(),
                         qPrintable(where));
            } else {
                QVERIFY2(parent->rect().contains(place), qPrintable(where));
            }
            if (auto* box = qobject_cast<QGroupBox*>(parent))
                QVERIFY2(place.top() > titleOf(box).bottom(), qPrintable(where));
        }
    }

    // The slip's fields in the group of their part of the form, with the
    // labels that name them.
    void fieldsInTheirGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("held");
        QTest::newRow("payee") << "GroupBox2"
                               << "INTESTATO A" << QStringList{"INTEST1", "INTEST2"};
        QTest::newRow("reason") << "GroupBox3"
                                << "CAUSALE" << QStringList{"CAUSAL1", "CAUSAL2"};
        QTest::newRow("payer") << "GroupBox1"
                               << "ESEGUITO DA" << QStringList{"ESEG1", "ESEG2",  "VIA",   "CAP",
                                                               "LOCAL", "Label6", "Label7"};
    }
    void fieldsInTheirGroup()
    {
        QFETCH(QString, group);
        QFETCH(QString, title);
        QFETCH(QStringList, held);
        auto* box = qobject_cast<QGroupBox*>(control(group));
        QVERIFY(box);
        QCOMPARE(box->title(), title);
        QStringList children;
        for (QWidget* c : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            children << c->objectName();
        children.sort();
        held.sort();
        QCOMPARE(children, held);
    }

    // No control over another that can show with it. Labels draw no
    // background, so two may share a pixel of their lines; two groups may
    // share a line of their frames.
    void noControlOverAnother()
    {
        const QList<QWidget*> all = controls();
        for (QWidget* a : all)
            for (QWidget* b : all) {
                if (a >= b || a->parentWidget() != b->parentWidget() || hiddenForGood(a) ||
                    hiddenForGood(b))
                    continue;
                if (qobject_cast<QLabel*>(a) && qobject_cast<QLabel*>(b))
                    continue;
                QRect shared = a->geometry().intersected(b->geometry());
                if (qobject_cast<QGroupBox*>(a) && qobject_cast<QGroupBox*>(b) &&
                    qMin(shared.width(), shared.height()) <= 1)
                    continue;
                QVERIFY2(shared.isEmpty(),
                         qPrintable(a->objectName() + QStringLiteral(" over ") + b->objectName()));
            }
    }

    // A field the user types into takes no more than its place in the
    // register holds, and, but for the euros, all of it: the euros take
    // five digits, the amounts the form has boxes for. The fields the program
    // fills itself are read-only.
    void typingLimitsWithinTheRecord()
    {
        using RecordBytes::Layout;
        int checked = 0;
        for (const RecordBytes::Place& place : Layout()) {
            auto* edit = w_->findChild<SlipEdit*>(QString::fromLatin1(place.name));
            if (!edit)
                continue; // STATO and NUMERO are the program's
            ++checked;
            const QString name = edit->objectName();
            if (name == QLatin1String("IMPLETT")) {
                QVERIFY(edit->isReadOnly()); // the words, composed and cut to fit
                continue;
            }
            QVERIFY2(!edit->isReadOnly(), qPrintable(name));
            QVERIFY2(edit->typingLimit() <= place.capacity, qPrintable(name));
            QCOMPARE(edit->typingLimit(), name == QLatin1String("IMPORTO") ? 5 : place.capacity);
        }
        QCOMPARE(checked, 13);
        for (const char* arrowField : {"Edit1", "Edit2", "Edit3"})
            QVERIFY(qobject_cast<SlipEdit*>(control(arrowField))->isReadOnly());
    }

    // The slip as the window starts it: no euros, no cents, "Via-" for the
    // street, one copy; every other field empty. All in the bold face of
    // 11 pixels.
    void freshSlip()
    {
        const QMap<QString, QString> filled{
            {"IMPORTO", "00"}, {"CENTES", "00"}, {"VIA", "Via-"}, {"Edit3", "1"}, {"EditC", "0"}};
        for (SlipEdit* edit : w_->findChildren<SlipEdit*>()) {
            const QString name = edit->objectName();
            // The printer's corrections, as the settings file holds them.
            if (name != QLatin1String("Edit1") && name != QLatin1String("Edit2"))
                QCOMPARE(edit->text(), filled.value(name));
            QCOMPARE(edit->font().pixelSize(), 11);
            if (!hiddenForGood(edit))
                QVERIFY2(edit->font().bold(), qPrintable(name));
        }
    }

    // Only the controls of the Tab cycle take Tab; every other is reached
    // by the mouse or its key.
    void tabStopsAreTheCycle()
    {
        for (QWidget* c : controls())
            if (!hiddenForGood(c))
                QVERIFY2(bool(c->focusPolicy() & Qt::TabFocus) ==
                             theCycle().contains(c->objectName()),
                         qPrintable(c->objectName()));
    }

    // What the user reads: the captions, in bold but for the alignment
    // panel's, white on the window's navy; every button says its keys.
    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("bold");
        auto row = [](const char* name, const char* caption, bool bold) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << bold;
        };
        row("NUOVOBTN", "NUOVO", true);
        row("MostraBtn", "MOSTRA", true);
        row("SalvaBtn", "SALVA", true);
        row("ModificaBtn", "MODIFICA", true);
        row("Cancellabtn", "CANCELLA", true);
        row("ChiudiBtn", "CHIUDI", true);
        row("ResetBtn", "Reset", false);
        row("Salvaallbtn", "Salva", false);
        row("PreviewBtn", "PREVIEW", true);
        row("StampaBtn", "STAMPA", true);
        row("INFOBTN", "INFO\n.PDF", true);
        row("Label3", "€", true);
        row("Label1", "sul C/Cn.", true);
        row("Label2", "di Euro", true);
        row("Label25", ",", true);
        row("Label8", "Impor.Lettere", true);
        row("Label10", "-----Allineamento stampante-----", false);
        row("Label4", " Correzione verticale", false);
        row("Label9", " Correzione orizzont.", false);
        row("Label11", "Numero", false);
        row("Label12", "Copie", false);
        row("Label6", "CAP", true);
        row("Label7", "Città", true);
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, bold);
        QWidget* c = control(name);
        QVERIFY(c);
        QCOMPARE(c->font().bold(), bold);
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            QCOMPARE(b->text(), caption);
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
            QVERIFY2(b->toolTip().endsWith(QLatin1Char(')')), qPrintable(b->toolTip()));
            return;
        }
        auto* label = qobject_cast<QLabel*>(c);
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // Every caption in the face of 11 pixels, but the euro sign and the
    // decimal comma, large beside the amount; a label that would pass the
    // window's edge takes a slightly smaller face to keep its caption whole.
    void captionFaces()
    {
        for (QWidget* c : controls()) {
            if (!qobject_cast<QLabel*>(c) && !qobject_cast<QGroupBox*>(c))
                continue;
            const bool large = c->objectName() == "Label3" || c->objectName() == "Label25";
            const int pixels = large ? 32 : 11;
            if (qobject_cast<QLabel*>(c) && c->x() + c->width() >= c->parentWidget()->width() - 8)
                QVERIFY2(c->font().pixelSize() <= pixels && c->font().pixelSize() >= pixels - 2,
                         qPrintable(c->objectName()));
            else
                QVERIFY2(c->font().pixelSize() == pixels, qPrintable(c->objectName()));
            if (qobject_cast<QGroupBox*>(c)) {
                QVERIFY(c->font().bold());
                QCOMPARE(c->palette().color(QPalette::WindowText), QColor(Qt::white));
            }
        }
    }

    // Columns after the name: the field it drives, the lowest and highest value, and the step.
    // UpDown1 thus goes from 0 to 450 in 90 steps of 5.
    void upDowns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("increment");
        QTest::newRow("UpDown1") << "UpDown1"
                                 << "Edit1" << 0 << 450 << 5;
        QTest::newRow("UpDown2") << "UpDown2"
                                 << "Edit2" << 0 << 50 << 2;
        QTest::newRow("UpDown3") << "UpDown3"
                                 << "Edit3" << 1 << 100 << 1;
    }

    void upDowns()
    {
        QFETCH(QString, name);
        QFETCH(QString, edit);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, increment);
        auto* u = qobject_cast<TUpDown*>(control(name));
        QVERIFY(u);
        // Compares pointers, so the up-down must be tied to that very field and not to one with
        // equal contents.
        QCOMPARE(u->associate(), control(edit));
        QCOMPARE(u->min(), min);
        QCOMPARE(u->max(), max);
        QCOMPARE(u->increment(), increment);
        // Stricter than having no Tab stop: a click on the arrows does not take the focus either.
        QCOMPARE(u->focusPolicy(), Qt::NoFocus);
    }

    void otherSettings()
    {
        QVERIFY(w_->ModificaBtn->isHidden());
        QVERIFY(w_->Cancellabtn->isHidden());
        QVERIFY(w_->EditC->isHidden());
        QVERIFY(w_->IMPLETT->upperCase());
        QVERIFY(!(w_->IMPLETT->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(w_->Edit1->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(w_->Edit2->focusPolicy() & Qt::TabFocus));
        QVERIFY(w_->Edit3->focusPolicy() & Qt::TabFocus);
        QCOMPARE(w_->INFOBTN->toolTip(), QStringLiteral("Informazioni in PDF (F1)"));
        QCOMPARE(w_->ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(w_->ListBox1->uniformItemSizes());
        QCOMPARE(w_->ListBox1->palette().color(QPalette::Text), QColor(0, 0, 128));
        QCOMPARE(w_->Clock1->ClkArrowColor(), QColor(0, 0, 128));
        QVERIFY(w_->Clock1->SecArrow());
        // Right-to-left only on a right-to-left system.
        QCOMPARE(w_->IMPORTO->layoutDirection(), QGuiApplication::layoutDirection());
    }

    void tabCycle_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }

    void tabCycle()
    {
        QFETCH(bool, backwards);
        QStringList cycle = theCycle();
        cycle << cycle.first();
        if (backwards)
            std::reverse(cycle.begin(), cycle.end());
        control(cycle.first())->setFocus();
        QVERIFY(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == control(cycle.first()); }));
        Dialogs::queueAnswer(DialogAnswer::Ok); // in case the words field complains
        for (int i = 1; i < cycle.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), cycle.at(i));
        }
        Dialogs::clearQueue();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
