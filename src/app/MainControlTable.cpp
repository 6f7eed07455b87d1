/*
 * Holds the main window's layout as constant data: a table that ties widget members to a parent,
 * rectangle, caption, font, colour, focus policy and limits, and a separate list of names for the
 * Tab order. buildControls takes both as spans. It first creates a widget for each row and stores
 * it through the row's member pointer, then looks up the listed names among the finished widgets.
 * Row order therefore matters beyond the drawing: an up-down reads the member of its joined edit
 * box while its own row is being built, so that edit box must stand in an earlier row.
 */
#include "app/MainControls.h"

#include "controls/CClock.h"
#include "controls/SlipEdit.h"
#include "controls/SlipListView.h"
#include "controls/UpDown.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace {

using M = TMainFM;
using C = ControlColour;
// A null member pointer tests false in buildControls, which then makes the main window itself the
// parent. A row's rectangle counts from its parent's corner, so changing the parent moves the
// control: CAP at 8, 104 inside GroupBox1, itself at 8, 120, shows at 16, 224 in the window.
constexpr SlipGroupBox* TMainFM::*Window = nullptr;
// The rows with this policy are the ones TabCycle names, except EditC: it is created hidden, and
// Tab passes over a hidden widget.
constexpr auto Tab = Qt::StrongFocus;
// Tab skips these controls, so they have no place in TabCycle. Read-only boxes such as IMPLETT and
// Edit1 use it too, which still lets the user click into them and select the text.
constexpr auto Click = Qt::ClickFocus;
// Neither Tab nor a click moves the focus here. For the up-downs this means that pressing an arrow
// does not by itself take the keyboard from the field being filled in.
constexpr auto None = Qt::NoFocus;

// clang-format off
const ControlEntry Controls[] = {
    // name          member           parent        left top  w    h      caption        font       colour         focus
    {"GroupBox2",    &M::GroupBox2,   Window,       {8,   56,  345, 65},  "INTESTATO A", Bold11,    C::White,      None},
    {"GroupBox3",    &M::GroupBox3,   Window,       {8,   253, 337, 65},  "CAUSALE",     Bold11,    C::White,      None},
    {"GroupBox1",    &M::GroupBox1,   Window,       {8,   120, 249, 129}, "ESEGUITO DA", Bold11,    C::White,      None},

    {"CCNR",         &M::CCNR,        Window,       {96,  8,   81,  21},  "",            Bold11,    C::Black,      Tab,   {10}},
    {"IMPORTO",      &M::IMPORTO,     Window,       {304, 8,   81,  21},  "00",          Bold11,    C::Black,      Tab,   {5}, FollowsRightToLeft},
    {"CENTES",       &M::CENTES,      Window,       {408, 8,   41,  21},  "00",          Bold11,    C::Black,      Tab,   {2}},
    {"IMPLETT",      &M::IMPLETT,     Window,       {112, 32,  337, 21},  "",            Bold11,    C::Black,      Click, {50}, ReadOnly | UpperCase},
    {"INTEST1",      &M::INTEST1,     &M::GroupBox2,{8,   16,  330, 21},  "",            Bold11,    C::Black,      Tab,   {34}},
    {"INTEST2",      &M::INTEST2,     &M::GroupBox2,{8,   40,  330, 21},  "",            Bold11,    C::Black,      Tab,   {34}},
    {"CAUSAL1",      &M::CAUSAL1,     &M::GroupBox3,{8,   16,  313, 21},  "",            Bold11,    C::Black,      Tab,   {45}},
    {"CAUSAL2",      &M::CAUSAL2,     &M::GroupBox3,{8,   40,  313, 21},  "",            Bold11,    C::Black,      Tab,   {45}},
    {"ESEG1",        &M::ESEG1,       &M::GroupBox1,{8,   16,  233, 21},  "",            Bold11,    C::Black,      Tab,   {23}},
    {"ESEG2",        &M::ESEG2,       &M::GroupBox1,{8,   40,  233, 21},  "",            Bold11,    C::Black,      Tab,   {23}},
    {"VIA",          &M::VIA,         &M::GroupBox1,{8,   64,  233, 21},  "Via-",        Bold11,    C::Black,      Tab,   {23}},
    {"CAP",          &M::CAP,         &M::GroupBox1,{8,   104, 57,  21},  "",            Bold11,    C::Black,      Tab,   {5}},
    {"LOCAL",        &M::LOCAL,       &M::GroupBox1,{88,  104, 153, 21},  "",            Bold11,    C::Black,      Tab,   {17}},

    {"Edit1",        &M::Edit1,       Window,       {359, 73,  30,  21},  "15",          Bold11,    C::WindowText, Click, {}, ReadOnly | FollowsRightToLeft},
    {"Edit2",        &M::Edit2,       Window,       {359, 97,  30,  21},  "20",          Bold11,    C::WindowText, Click, {}, ReadOnly},
    {"Edit3",        &M::Edit3,       Window,       {262, 192, 33,  21},  "1",           Bold11,    C::WindowText, Tab,   {}, ReadOnly},
    {"EditC",        &M::EditC,       Window,       {352, 232, 41,  21},  "",            Regular11, C::WindowText, Tab,   {}, Hidden},

    //                                                                                                                     limit min max  step pos  joined to
    {"UpDown1",      &M::UpDown1,     Window,       {389, 73,  16,  21},  "",            Bold11,    C::WindowText, None,  {0, 0, 450, 5, 15, &M::Edit1}},
    {"UpDown2",      &M::UpDown2,     Window,       {389, 97,  16,  21},  "",            Bold11,    C::WindowText, None,  {0, 0, 50,  2, 20, &M::Edit2}},
    {"UpDown3",      &M::UpDown3,     Window,       {295, 192, 16,  21},  "",            Bold11,    C::WindowText, None,  {0, 1, 100, 1, 1,  &M::Edit3}},

    {"NUOVOBTN",     &M::NUOVOBTN,    Window,       {262, 125, 75,  26},  "NUOVO",       Bold11,    C::WindowText, Tab},
    {"MostraBtn",    &M::MostraBtn,   Window,       {262, 157, 75,  26},  "MOSTRA",      Bold11,    C::Lime,       Click},
    {"SalvaBtn",     &M::SalvaBtn,    Window,       {262, 221, 75,  26},  "SALVA",       Bold11,    C::Lime,       Click},
    {"ModificaBtn",  &M::ModificaBtn, Window,       {430, 229, 75,  26},  "MODIFICA",    Bold11,    C::Lime,       Click},
    {"Cancellabtn",  &M::Cancellabtn, Window,       {430, 261, 75,  26},  "CANCELLA",    Bold11,    C::Red,        Click},
    {"ChiudiBtn",    &M::ChiudiBtn,   Window,       {430, 293, 75,  26},  "CHIUDI",      Bold11,    C::Lime,       Click},
    {"ResetBtn",     &M::ResetBtn,    Window,       {360, 128, 70,  17},  "Reset",       Regular11, C::WindowText, Click},
    {"Salvaallbtn",  &M::Salvaallbtn, Window,       {434, 128, 70,  17},  "Salva",       Regular11, C::WindowText, Click},
    {"PreviewBtn",   &M::PreviewBtn,  Window,       {360, 162, 145, 25},  "PREVIEW",     Bold11,    C::WindowText, Tab},
    {"StampaBtn",    &M::StampaBtn,   Window,       {360, 192, 145, 25},  "STAMPA",      Bold11,    C::Lime,       Tab},
    {"RegistroBtn",  &M::RegistroBtn, Window,       {352, 229, 72,  26},  "REGISTRO",    Bold11,    C::WindowText, Click},
    {"INFOBTN",      &M::INFOBTN,     Window,       {455, 13,  45,  35},  "INFO .PDF",   Bold11,    C::Red,        Click},

    {"Label3",       &M::Label3,      Window,       {8,   0,   20,  37},  "\u20ac",      Bold32,    C::White,      None},
    {"Label1",       &M::Label1,      Window,       {35,  16,  54,  13},  "sul C/Cn.",   Bold11,    C::White,      None},
    {"Label2",       &M::Label2,      Window,       {245, 16,  41,  13},  "di Euro",     Bold11,    C::White,      None},
    {"Label25",      &M::Label25,     Window,       {392, -8,  11,  37},  ",",           Bold32,    C::White,      None},
    {"Label8",       &M::Label8,      Window,       {32,  40,  76,  13},  "Impor.Lettere", Bold11,  C::White,      None},
    {"Label10",      &M::Label10,     Window,       {360, 56,  137, 13},  "-----Allineamento stampante-----", Regular11, C::White, None, {}, Centred | FixedSize},
    {"Label4",       &M::Label4,      Window,       {408, 77,  96,  13},  " Correzione verticale", Regular11, C::White, None},
    {"Label9",       &M::Label9,      Window,       {408, 98,  95,  13},  " Correzione orizzont.", Regular11, C::White, None},
    {"Label11",      &M::Label11,     Window,       {320, 190, 37,  13},  "Numero",      Regular11, C::White,      None},
    {"Label12",      &M::Label12,     Window,       {320, 202, 27,  13},  "Copie",       Regular11, C::White,      None},
    {"Label6",       &M::Label6,      &M::GroupBox1,{24,  88,  25,  13},  "CAP",         Bold11,    C::White,      None},
    {"Label7",       &M::Label7,      &M::GroupBox1,{152, 88,  27,  13},  "Citt\u00e0",  Bold11,    C::White,      None},

    {"ListBox1",     &M::ListBox1,    Window,       {0,   328, 505, 145}, "",            Bold11,    C::Navy,       Tab},
    {"Panel1",       &M::Panel1,      Window,       {360, 154, 145, 5},   "",            Regular11, C::WindowText, None},
    {"Clock1",       &M::Clock1,      Window,       {352, 260, 65,  57},  "",            Regular11, C::Navy,       None},
};

// These must match the name column of Controls letter for letter, since the widgets are found by
// object name: a misspelt one still compiles but finds nothing. Neighbours are linked in pairs, so
// 17 names make 16 links. Without them Tab would follow the order of creation and go from LOCAL to
// Edit3; here it goes from LOCAL to StampaBtn.
const char* const TabCycle[] = {
    "CCNR",  "IMPORTO", "CENTES", "INTEST1",   "INTEST2",  "CAUSAL1",    "CAUSAL2", "ESEG1",    "ESEG2",
    "VIA",   "CAP",     "LOCAL",  "StampaBtn", "ListBox1", "PreviewBtn", "Edit3",   "NUOVOBTN",
};
// clang-format on

} // namespace

std::span<const ControlEntry> MainControls()
{
    // The span takes its length from the array, so a new row needs no count changed elsewhere. An
    // up-down's starting position repeats the caption of its joined edit box: 15 for Edit1, 20 for
    // Edit2 and 1 for Edit3.
    return Controls;
}

std::span<const char* const> MainTabCycle()
{
    // Only a view is returned; the array lasts as long as the program, so the caller may keep the
    // span.
    return TabCycle;
}
