/*
 * Works out how a communications window's parts are placed, shown and sized from the flags in
 * Inputs. arrangementRow picks one of sixteen cases by testing flag combinations in a fixed
 * priority order, and arrange applies that case by moving parts to the end of the left pane or the
 * content row. isVisible and sizes depend only on the flags. The two header rules, isShown,
 * withDividers and the minimum-size functions also read the boxes, so they give the intended
 * answer only after arrange has run for the same Inputs. windowMinimum measures the content row
 * with its dividers through boxMinimum, given each part's minimum by the caller.
 */
#include "Utils/communications_window_layout.h"

namespace QML {
namespace CommsLayout {

// A value outside the enum falls through the switch and gets an empty name.
QString partName(Part part)
{
    switch (part) {
    case LeftPaneBox: return QStringLiteral("LeftPane");
    case CallPane: return QStringLiteral("CallWidget");
    case ChatPane: return QStringLiteral("ChatWidget");
    case Footer: return QStringLiteral("Footer");
    case DetailsPane: return QStringLiteral("DetailsPane");
    case ParticipantsPane: return QStringLiteral("ParticipantsPane");
    case VideoHeader: return QStringLiteral("VideoHeader");
    case ChatHeader: return QStringLiteral("ChatHeader");
    case SecurityBar: return QStringLiteral("SecurityBar");
    case SharePane: return QStringLiteral("WebCollabWidget");
    case VideoWidget: return QStringLiteral("VideoCallWidget");
    case Divider: return QStringLiteral("Border");
    }
    return QString();
}

Boxes initialBoxes()
{
    Boxes boxes;
    // The left pane box comes first in the content row, so it is the leftmost part until arrange
    // moves others around it.
    boxes.contentRow = {LeftPaneBox, CallPane, SharePane};
    boxes.leftPane = {VideoHeader, VideoWidget, DetailsPane, ParticipantsPane, ChatHeader, ChatPane};
    return boxes;
}

int arrangementRow(const Inputs& in)
{
    // Each letter is a local alias for the Inputs field it is set from; they keep the case tests
    // short.
    const bool V = in.videoCall, E = in.leftPane, C = in.chatVisible, W = in.share, A = in.audioCall;
    // The first test that matches wins, so the order matters. For example, video, left pane and
    // share without chat skip rows 1 to 3 and give 4. Video and left pane alone give 5, because
    // every earlier row also needs chat or share.
    if (V && E && C && W)
        return 1;
    if (E && C && W)
        return 2;
    if (V && C && W)
        return 3;
    if (V && E && W)
        return 4;
    if (V && E)
        return 5;
    if (C && W)
        return 6;
    if (C && V)
        return 7;
    if (E && C)
        return 8;
    if (E && W)
        return 9;
    if (V && W)
        return 10;
    if (V)
        return 11;
    if (W)
        return 12;
    if (C)
        return 13;
    // An audio call is tested before the left pane, so audio plus left pane gives 14, and case 14
    // then branches on leftPane.
    if (A)
        return 14;
    if (E)
        return 15;
    return 16;
}

namespace {

// Each move first removes every copy of the part from both boxes, so after any sequence of calls a
// part sits once, in one box only. Later calls end up further right (content row) or further down
// (left pane).
struct Adder
{
    Boxes& boxes;
    void L(Part part)
    {
        boxes.contentRow.removeAll(part);
        boxes.leftPane.removeAll(part);
        boxes.leftPane.append(part);
    }
    void R(Part part)
    {
        boxes.contentRow.removeAll(part);
        boxes.leftPane.removeAll(part);
        boxes.contentRow.append(part);
    }
};

} // namespace

void arrange(const Inputs& in, Boxes& boxes)
{
    // Parts a case does not name keep their place from the previous call. The result therefore
    // depends on the boxes passed in as well as on the inputs.
    Adder add{boxes};
    const bool P = in.participant;
    switch (arrangementRow(in)) {
    case 1:
        // A participant keeps the video and its header in the left pane; otherwise the video joins
        // the content row before the share pane.
        if (P) {
            add.L(VideoHeader), add.L(VideoWidget), add.L(ParticipantsPane), add.R(SharePane), add.L(ChatHeader),
                add.L(ChatPane);
        } else {
            add.L(ParticipantsPane), add.R(VideoWidget), add.R(SharePane), add.L(ChatHeader), add.L(ChatPane);
        }
        break;
    case 2:
        add.L(ParticipantsPane), add.L(ChatHeader);
        // The chat goes under the left pane's chat header for a participant, and to the end of the
        // content row otherwise.
        P ? add.L(ChatPane) : add.R(ChatPane);
        add.R(SharePane);
        break;
    case 3:
        if (P)
            add.L(VideoHeader), add.L(VideoWidget), add.L(ChatHeader), add.L(ChatPane), add.R(SharePane);
        else
            add.R(ChatPane), add.R(VideoWidget), add.R(SharePane);
        break;
    case 4:
        if (P)
            add.L(VideoHeader), add.L(VideoWidget);
        else
            add.R(VideoWidget);
        add.R(SharePane), add.L(ParticipantsPane), add.L(ChatHeader), add.L(ChatPane);
        break;
    case 5: add.L(ParticipantsPane), add.L(ChatHeader), add.L(ChatPane), add.R(VideoWidget); break;
    case 6: add.R(ChatPane), add.R(SharePane); break;
    case 7: add.R(ChatPane), add.R(VideoWidget); break;
    case 8: add.L(ParticipantsPane), add.L(ChatHeader), add.R(ChatPane); break;
    case 9: add.L(ParticipantsPane), add.L(ChatHeader), add.L(ChatPane), add.R(SharePane); break;
    case 10: add.L(VideoHeader), add.L(VideoWidget), add.L(ChatHeader), add.L(ChatPane), add.R(SharePane); break;
    case 11: add.R(VideoWidget); break;
    case 12: add.R(SharePane); break;
    case 13: add.R(ChatPane); break;
    // Audio call: with a left pane, the participants and chat header go in the left pane;
    // otherwise the call pane moves to the end of the row.
    case 14:
        if (in.leftPane)
            add.L(ParticipantsPane), add.L(ChatHeader);
        else
            add.R(CallPane);
        break;
    case 15: add.L(ParticipantsPane), add.L(ChatHeader), add.R(ChatPane); break;
    // Row 16 (no flag set) leaves the boxes untouched.
    default: break;
    }
}

bool isVisible(Part part, const Inputs& in)
{
    switch (part) {
    case LeftPaneBox: return in.leftPane;
    case ChatPane: return in.chatVisible;
    // The call pane shows only for an audio call with no chat, share or left pane beside it.
    case CallPane: return in.audioCall && !in.chatVisible && !in.share && !in.leftPane;
    // A participant's video shows only while the video panel is visible; for anyone else a video
    // call is enough.
    case VideoWidget: return in.videoCall && (!in.participant || in.videoPanelVisible);
    case SharePane: return in.share;
    case DetailsPane: return in.leftPane && in.myRoom && in.brev;
    case ParticipantsPane: return in.leftPane;
    case SecurityBar: return in.security;
    case Footer: return true;
    case Divider: return true;
    // The headers follow the arrangement (videoHeaderVisible, chatHeaderVisible).
    case VideoHeader:
    // Reported hidden here because their visibility depends on where arrange put the video and
    // chat; isShown applies those rules.
    case ChatHeader: return false;
    }
    return false;
}

QMap<Part, Limits> sizes(const Inputs& in)
{
    QMap<Part, Limits> out;
    const int strip = in.stripHeight;
    // Worked example: chat plus a video call gives a 240 by 155 minimum with a fixed 240 width;
    // with a strip height of 30, the minimum height becomes 185.
    if (in.chatVisible) {
        Limits chat{{420, 255}, {Unlimited, Unlimited}};
        if (in.videoCall || (in.share && in.participant))
            chat = {{240, 155}, {240, Unlimited}};
        chat.minimum.rheight() += strip;
        out.insert(ChatPane, chat);
    }
    if (in.videoCall || (in.share && in.participant)) {
        Limits video;
        if (in.videoCall)
            video = {{CallPaneMinimumWidth, 275}, {Unlimited, Unlimited}};
        // Assigned after the video-call case, so a participant watching a share gets the fixed 240
        // by 180 size even during a video call.
        if (in.share && in.participant)
            video = {{240, 180}, {240, 180}};
        video.minimum.rheight() += strip;
        out.insert(VideoWidget, video);
    }
    if (in.share) {
        Limits share{{420, 275}, {Unlimited, Unlimited}};
        if (!in.participant && (in.chatVisible || in.videoCall))
            share = {{200, 275}, {200, Unlimited}};
        share.minimum.rheight() += strip;
        out.insert(SharePane, share);
    }
    if (in.leftPane) {
        const int w = in.ownMyRoom ? 205 : 200;
        Limits participants{{w, 150}, {w, Unlimited}};
        // The participants pane may widen without limit only when no video, chat or share sits
        // beside it.
        if (!in.videoCall && !in.chatVisible && !in.share)
            participants.maximum.setWidth(Unlimited);
        // Counts how many of video, chat and a participant's share are present. For example, video
        // and chat give 2, so the minimum becomes 240 by 140 and the maximum 240 wide, 140 high
        // unless brev lifts it to Unlimited.
        const int together = int(in.videoCall) + int(in.chatVisible) + int(in.share && in.participant);
        if (together >= 2) {
            participants.minimum = QSize(240, 140);
            if (in.chatVisible)
                participants.maximum = QSize(240, in.brev ? Unlimited : 140);
        }
        participants.minimum.rheight() += strip;
        out.insert(ParticipantsPane, participants);
        // The larger of the two widths, so when the participants pane is alone and its maximum is
        // Unlimited, the headers may widen too.
        const int headerWidth = qMax(participants.minimum.width(), participants.maximum.width());
        for (Part header : {DetailsPane, VideoHeader, ChatHeader})
            out.insert(header, Limits{{-1, -1}, {headerWidth, -1}});
    }
    return out;
}

bool videoHeaderVisible(const Inputs& in, const Boxes& boxes)
{
    // The video widget must have ended in the left pane, so this reads the boxes after arrange.
    return in.brev && in.videoCall && in.leftPane && boxes.leftPane.contains(VideoWidget);
}

bool chatHeaderVisible(const Inputs& in, const Boxes& boxes)
{
    return in.brev && in.chatActivated && in.leftPane && boxes.leftPane.contains(ChatPane);
}

bool isShown(Part part, const Inputs& in, const Boxes& boxes)
{
    if (part == VideoHeader)
        return videoHeaderVisible(in, boxes);
    if (part == ChatHeader)
        return chatHeaderVisible(in, boxes);
    return isVisible(part, in);
}

// Example: the row LeftPaneBox, CallPane, SharePane, with the left pane and share shown and the
// call pane hidden, gives LeftPaneBox, CallPane, Divider, SharePane. Hidden parts stay in the
// list, and a divider goes just before the next shown part.
QList<Part> withDividers(const Inputs& in, const Boxes& boxes)
{
    QList<Part> out;
    bool earlier = false;
    for (Part part : boxes.contentRow) {
        if (isShown(part, in, boxes)) {
            if (earlier)
                out.append(Divider);
            earlier = true;
        }
        out.append(part);
    }
    return out;
}

QSize boxMinimum(const QList<Part>& parts, bool horizontal, const Inputs& in, const Boxes& boxes,
                 const QMap<Part, QSize>& minimumOf)
{
    int along = 0;
    int across = 0;
    for (Part part : parts) {
        QSize size(-1, -1);
        // The left pane box is measured as a vertical box from whichever of its parts are shown.
        if (part == LeftPaneBox)
            size = boxMinimum(boxes.leftPane, false, in, boxes, minimumOf);
        else if (isShown(part, in, boxes))
            size = part == Divider ? QSize(1, 0) : minimumOf.value(part, QSize(0, 0));
        // Hidden parts keep the -1 size and add nothing. A shown part missing from minimumOf
        // counts as 0 by 0.
        if (size.width() < 0 || size.height() < 0)
            continue;
        // Example: chat (240, 185), a divider (1, 0) and share (200, 305) in a row give (441,
        // 305).
        along += horizontal ? size.width() : size.height();
        across = qMax(across, horizontal ? size.height() : size.width());
    }
    return horizontal ? QSize(along, across) : QSize(across, along);
}

QSize windowMinimum(const Inputs& in, const Boxes& boxes, const QMap<Part, QSize>& minimumOf, int baseHeight,
                    int footerWidth)
{
    int width = 0;
    int height = baseHeight;
    // With none of these flags set, the row is not measured: the height is the base height plus
    // the strip, and the width falls back to footerWidth.
    if (in.videoCall || in.audioCall || in.leftPane || in.chatVisible || in.share) {
        const QSize row = boxMinimum(withDividers(in, boxes), true, in, boxes, minimumOf);
        height = baseHeight + row.height();
        width = row.width();
        // An audio call with the left pane open is kept at least as wide as the call pane's
        // minimum, 480.
        if (in.audioCall && in.leftPane)
            width = qMax(width, CallPaneMinimumWidth);
    }
    // The strip height is added here whether or not the row was measured.
    height += in.stripHeight;
    if (width == 0)
        width = footerWidth;
    return QSize(width, height);
}

} // namespace CommsLayout
} // namespace QML
