#pragma once

#include "app/MainU.h"

#include <QRect>

#include <span>
#include <variant>

// The main window's controls as designed, one row each; buildControls walks
// the rows in order (group boxes before what they hold, later rows drawn on
// top of earlier ones).

struct ControlFont
{
    int pixels;
    bool bold;
};

inline constexpr ControlFont Regular11{11, false};
inline constexpr ControlFont Bold11{11, true};
inline constexpr ControlFont Bold32{32, true};

// The text colour set on a control. Buttons keep theirs without showing it:
// standard push buttons draw captions in the system's button-text colour.
enum class ControlColour
{
    Black,
    White,
    Navy,
    Lime,
    Red,
    WindowText, // the system's
};

enum ControlFlag : unsigned
{
    ReadOnly = 1u << 0,
    UpperCase = 1u << 1,
    Hidden = 1u << 2,
    FollowsRightToLeft = 1u << 3, // right-to-left on a right-to-left system only
    Centred = 1u << 4,
    FixedSize = 1u << 5, // a label that keeps its size; the others fit their captions
};

// Edit boxes: the typing limit (0: none). Up-downs: the range, the step, the
// starting position and the edit box they are joined to.
struct ControlLimits
{
    int maxLength = 0;
    int min = 0;
    int max = 0;
    int increment = 0;
    int position = 0;
    SlipEdit* TMainFM::*associate = nullptr;
};

struct ControlEntry
{
    // The member that holds the control; its type is the control's kind.
    using Member =
        std::variant<SlipGroupBox * TMainFM::*, SlipEdit * TMainFM::*, TUpDown * TMainFM::*,
                     QPushButton * TMainFM::*, QLabel * TMainFM::*, SlipListView * TMainFM::*,
                     QFrame * TMainFM::*, TClock * TMainFM::*>;

    const char* name;
    Member member;
    SlipGroupBox* TMainFM::*parent; // nullptr: the window itself
    QRect place;                    // left, top, width, height in the parent
    const char* caption;            // UTF-8; an edit box's initial text
    ControlFont font;
    ControlColour colour;
    Qt::FocusPolicy focus; // StrongFocus: a tab stop; ClickFocus: by the mouse only
    ControlLimits limits = {};
    unsigned flags = 0;
    const char* toolTip = nullptr;
};

std::span<const ControlEntry> MainControls();

// The window's Tab cycle, forward; Shift+Tab runs it backwards.
std::span<const char* const> MainTabCycle();
