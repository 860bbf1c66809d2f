#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>

namespace QML {
namespace CommsLayout {

// The parts of a communications window that its layout pass places.
// LeftPaneBox is the left pane's box inside the content row; Divider a
// one-pixel line between side-by-side parts.
enum Part {
    LeftPaneBox,
    CallPane,
    ChatPane,
    Footer,
    DetailsPane,
    ParticipantsPane,
    VideoHeader,
    ChatHeader,
    SecurityBar,
    SharePane,
    VideoWidget,
    Divider,
};

// The object name of a part's widget ("CallWidget", ...; "Border" for a divider).
QString partName(Part part);

// What the pass reads of the session and the window.
struct Inputs
{
    bool videoCall = false;
    bool audioCall = false;
    bool chatVisible = false;
    bool chatActivated = false;
    bool share = false;
    bool participant = false;
    bool leftPane = false;
    bool brev = false;
    bool security = false;
    bool myRoom = false;
    bool ownMyRoom = false;
    bool videoPanelVisible = true;
    // The notifications strip's height, 0 while it is hidden.
    int stripHeight = 0;
};

// A part's minimum and maximum size as the pass sets them.
struct Limits
{
    QSize minimum{-1, -1};
    QSize maximum{-1, -1};
    bool operator==(const Limits& other) const { return minimum == other.minimum && maximum == other.maximum; }
};

// The two boxes the pass re-orders: the content row (left to right) and
// the left pane (top to bottom).
struct Boxes
{
    QList<Part> contentRow;
    QList<Part> leftPane;
};

// The arrangement the window is built with.
Boxes initialBoxes();

// The row of the arrangement table that applies (1 to 16).
int arrangementRow(const Inputs& in);

// Applies that row: each part it adds goes to the end of its box and leaves
// the other one; parts it does not name stay where they were.
void arrange(const Inputs& in, Boxes& boxes);

// Which parts are visible.
bool isVisible(Part part, const Inputs& in);

// The sizes the pass sets on the chat pane, the video widget, the share
// pane, the participants pane and (maximum width only) the details pane and
// the two headers. Parts not in the map keep their sizes.
QMap<Part, Limits> sizes(const Inputs& in);

// The headers of the left pane shown after the arrangement.
bool videoHeaderVisible(const Inputs& in, const Boxes& boxes);
bool chatHeaderVisible(const Inputs& in, const Boxes& boxes);

// Whether a part shows after the arrangement (the headers by the two rules
// above, the left pane box while the left pane is shown).
bool isShown(Part part, const Inputs& in, const Boxes& boxes);

// The content row with the dividers in place: one before every visible part
// that follows an earlier visible part (the left pane box counts when the
// left pane is shown).
QList<Part> withDividers(const Inputs& in, const Boxes& boxes);

// The minimum size of a box as the window reads it from its widgets:
// along the box the visible parts' minimums add up, across it the largest
// wins; hidden parts and negative sizes are left out. `minimumOf` gives a
// visible part's minimum; the left pane box is measured as a vertical box.
QSize boxMinimum(const QList<Part>& parts, bool horizontal, const Inputs& in, const Boxes& boxes,
                 const QMap<Part, QSize>& minimumOf);

// The window's minimum size: the content row's minimum under the base
// height (menu bar, footer, security bar), the strip added; `footerWidth`
// stands in for a width of 0.
QSize windowMinimum(const Inputs& in, const Boxes& boxes, const QMap<Part, QSize>& minimumOf, int baseHeight,
                    int footerWidth);

// Fixed sizes of the panes that the pass does not change.
constexpr int CallPaneMinimumWidth = 480;
constexpr int CallPaneMinimumHeight = 115;
constexpr int FooterHeight = 35;
constexpr int SecurityBarHeight = 20;
constexpr int Unlimited = 16777215;

} // namespace CommsLayout
} // namespace QML
