#include "support/AppFixture.h"

#include "controls/CClock.h"
#include "controls/SlipEdit.h"
#include "controls/UpDown.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>

// Every control of the main window at its place, with its settings, and the
// window's Tab cycle, checked against the window's design.
class TestMainWindow : public QObject
{
    Q_OBJECT

    AppFixture* app_ = nullptr;
    TMainFM* w_ = nullptr;

    QWidget* control(const QString& name) { return w_->findChild<QWidget*>(name); }

private slots:
    void initTestCase()
    {
        app_ = new AppFixture;
        QVERIFY(app_->start());
        w_ = &app_->window();
    }
    void cleanupTestCase() { delete app_; }

    void window()
    {
        QCOMPARE(w_->size(), QSize(507, 473));
        QCOMPARE(w_->minimumSize(), w_->maximumSize());
        QCOMPARE(w_->palette().color(QPalette::Window), QColor(0, 0, 128));
        const Qt::WindowFlags flags = w_->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(w_->frameGeometry().left() >= desk.left());
        QVERIFY(w_->frameGeometry().top() >= desk.top());
        QVERIFY(qAbs(w_->frameGeometry().center().x() - desk.center().x()) <= 1 ||
                w_->frameGeometry().left() == desk.left());
    }

    void places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        auto row = [](const char* name, const char* parent, int l, int t, int wd, int h) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                                << QRect(l, t, wd, h);
        };
        row("CCNR", "MainFM", 96, 8, 81, 21);
        row("IMPORTO", "MainFM", 304, 8, 81, 21);
        row("CENTES", "MainFM", 408, 8, 41, 21);
        row("IMPLETT", "MainFM", 112, 32, 337, 21);
        row("INTEST1", "GroupBox2", 8, 16, 330, 21);
        row("INTEST2", "GroupBox2", 8, 40, 330, 21);
        row("CAUSAL1", "GroupBox3", 8, 16, 313, 21);
        row("CAUSAL2", "GroupBox3", 8, 40, 313, 21);
        row("ESEG1", "GroupBox1", 8, 16, 233, 21);
        row("ESEG2", "GroupBox1", 8, 40, 233, 21);
        row("VIA", "GroupBox1", 8, 64, 233, 21);
        row("CAP", "GroupBox1", 8, 104, 57, 21);
        row("LOCAL", "GroupBox1", 88, 104, 153, 21);
        row("Edit1", "MainFM", 359, 73, 30, 21);
        row("UpDown1", "MainFM", 389, 73, 16, 21);
        row("Edit2", "MainFM", 359, 97, 30, 21);
        row("UpDown2", "MainFM", 389, 97, 16, 21);
        row("Edit3", "MainFM", 262, 192, 33, 21);
        row("UpDown3", "MainFM", 295, 192, 16, 21);
        row("EditC", "MainFM", 352, 232, 41, 21);
        row("NUOVOBTN", "MainFM", 262, 125, 75, 26);
        row("MostraBtn", "MainFM", 262, 157, 75, 26);
        row("SalvaBtn", "MainFM", 262, 221, 75, 26);
        row("ModificaBtn", "MainFM", 430, 229, 75, 26);
        row("Cancellabtn", "MainFM", 430, 261, 75, 26);
        row("ChiudiBtn", "MainFM", 430, 293, 75, 26);
        row("ResetBtn", "MainFM", 360, 128, 70, 17);
        row("Salvaallbtn", "MainFM", 434, 128, 70, 17);
        row("PreviewBtn", "MainFM", 360, 162, 145, 25);
        row("StampaBtn", "MainFM", 360, 192, 145, 25);
        row("INFOBTN", "MainFM", 455, 13, 45, 35);
        row("Label3", "MainFM", 8, 0, 20, 37);
        row("Label1", "MainFM", 35, 16, 54, 13);
        row("Label2", "MainFM", 245, 16, 41, 13);
        row("Label25", "MainFM", 392, -8, 11, 37);
        row("Label8", "MainFM", 32, 40, 76, 13);
        row("Label10", "MainFM", 360, 56, 137, 13);
        row("Label4", "MainFM", 408, 77, 96, 13);
        row("Label9", "MainFM", 408, 98, 95, 13);
        row("Label11", "MainFM", 320, 190, 37, 13);
        row("Label12", "MainFM", 320, 202, 27, 13);
        row("Label6", "GroupBox1", 24, 88, 25, 13);
        row("Label7", "GroupBox1", 152, 88, 27, 13);
        row("GroupBox2", "MainFM", 8, 56, 345, 65);
        row("GroupBox3", "MainFM", 8, 253, 337, 65);
        row("GroupBox1", "MainFM", 8, 120, 249, 129);
        row("ListBox1", "MainFM", 0, 328, 505, 145);
        row("Panel1", "MainFM", 360, 154, 145, 5);
        row("Clock1", "MainFM", 352, 260, 65, 57);
    }

    void places()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QWidget* c = control(name);
        QVERIFY2(c, qPrintable(name));
        QCOMPARE(c->parentWidget()->objectName(), parent);
        // Labels but Label10 are sized to their captions in the face at hand.
        if (qobject_cast<QLabel*>(c) && name != QLatin1String("Label10"))
            QCOMPARE(c->pos(), place.topLeft());
        else
            QCOMPARE(c->geometry(), place);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("bold");
        auto row = [](const char* name, int limit, const char* text, bool readOnly, bool bold) {
            QTest::newRow(name) << QString::fromLatin1(name) << limit << QString::fromLatin1(text)
                                << readOnly << bold;
        };
        row("CCNR", 10, "", false, true);
        row("IMPORTO", 5, "00", false, true);
        row("CENTES", 2, "00", false, true);
        row("IMPLETT", 50, "", true, true);
        row("INTEST1", 34, "", false, true);
        row("INTEST2", 34, "", false, true);
        row("CAUSAL1", 45, "", false, true);
        row("CAUSAL2", 45, "", false, true);
        row("ESEG1", 23, "", false, true);
        row("ESEG2", 23, "", false, true);
        row("VIA", 23, "Via-", false, true);
        row("CAP", 5, "", false, true);
        row("LOCAL", 17, "", false, true);
        row("Edit3", 32767, "1", true, true);
        row("EditC", 32767, "0", false, false); // "0" once the first activation ran
    }

    void fields()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        QFETCH(bool, bold);
        auto* edit = qobject_cast<SlipEdit*>(control(name));
        QVERIFY(edit);
        QCOMPARE(edit->typingLimit(), limit);
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->isReadOnly(), readOnly);
        QCOMPARE(edit->font().bold(), bold);
        QCOMPARE(edit->font().pixelSize(), 11);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("tabStop");
        QTest::addColumn<bool>("bold");
        auto row = [](const char* name, const char* caption, bool tabStop, bool bold) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                                << tabStop << bold;
        };
        row("NUOVOBTN", "NUOVO", true, true);
        row("MostraBtn", "MOSTRA", false, true);
        row("SalvaBtn", "SALVA", false, true);
        row("ModificaBtn", "MODIFICA", false, true);
        row("Cancellabtn", "CANCELLA", false, true);
        row("ChiudiBtn", "CHIUDI", false, true);
        row("ResetBtn", "Reset", false, false);
        row("Salvaallbtn", "Salva", false, false);
        row("PreviewBtn", "PREVIEW", true, true);
        row("StampaBtn", "STAMPA", true, true);
        row("INFOBTN", "INFO\n.PDF", false, true);
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, tabStop);
        QFETCH(bool, bold);
        auto* b = qobject_cast<QPushButton*>(control(name));
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(bool(b->focusPolicy() & Qt::TabFocus), tabStop);
        QCOMPARE(b->font().bold(), bold);
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
        // Every button says its keys.
        QVERIFY2(b->toolTip().endsWith(QLatin1Char(')')), qPrintable(b->toolTip()));
    }

    void labelsAndGroups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        auto row = [](const char* name, const char* caption, int pixels, bool bold) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << pixels
                                << bold;
        };
        row("Label3", "€", 32, true);
        row("Label1", "sul C/Cn.", 11, true);
        row("Label2", "di Euro", 11, true);
        row("Label25", ",", 32, true);
        row("Label8", "Impor.Lettere", 11, true);
        row("Label10", "-----Allineamento stampante-----", 11, false);
        row("Label4", " Correzione verticale", 11, false);
        row("Label9", " Correzione orizzont.", 11, false);
        row("Label11", "Numero", 11, false);
        row("Label12", "Copie", 11, false);
        row("Label6", "CAP", 11, true);
        row("Label7", "Città", 11, true);
        row("GroupBox2", "INTESTATO A", 11, true);
        row("GroupBox3", "CAUSALE", 11, true);
        row("GroupBox1", "ESEGUITO DA", 11, true);
    }

    void labelsAndGroups()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QWidget* c = control(name);
        QVERIFY(c);
        if (auto* label = qobject_cast<QLabel*>(c))
            QCOMPARE(label->text(), caption);
        else
            QCOMPARE(qobject_cast<QGroupBox*>(c)->title(), caption);
        // A label that would pass the window's edge takes a slightly smaller
        // face to keep its caption whole.
        if (qobject_cast<QLabel*>(c) && c->x() + c->width() >= c->parentWidget()->width() - 8)
            QVERIFY(c->font().pixelSize() <= pixels && c->font().pixelSize() >= pixels - 2);
        else
            QCOMPARE(c->font().pixelSize(), pixels);
        QCOMPARE(c->font().bold(), bold);
        QCOMPARE(c->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(!(c->focusPolicy() & Qt::TabFocus));
    }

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
        QCOMPARE(u->associate(), control(edit));
        QCOMPARE(u->min(), min);
        QCOMPARE(u->max(), max);
        QCOMPARE(u->increment(), increment);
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
        QStringList cycle = {"CCNR",    "IMPORTO",  "CENTES",    "INTEST1",  "INTEST2",
                             "CAUSAL1", "CAUSAL2",  "ESEG1",     "ESEG2",    "VIA",
                             "CAP",     "LOCAL",    "StampaBtn", "ListBox1", "PreviewBtn",
                             "Edit3",   "NUOVOBTN", "CCNR"};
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
