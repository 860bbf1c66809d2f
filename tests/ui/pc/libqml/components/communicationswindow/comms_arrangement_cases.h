#pragma once

#include <QString>
#include <QtTest>

// The window's arrangement of panes for each combination of media (letters:
// V video, A audio, C chat, W share, P another party presents the share),
// with and without the left pane: its row of the arrangement table and the
// panes shown, left to right ("[...]" a stacked column, "Border" a
// divider). The window's test and the arrangement's own test read the same
// table.
namespace CommsArrangementCases {

inline void addRows()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("leftPane");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    const struct
    {
        const char* letters;
        bool left;
        int row;
        const char* shown;
    } rows[] = {
        {"VCWP", true, 1, "[VideoCallWidget,ParticipantsPane,ChatWidget]|Border|WebCollabWidget"},
        {"VCW", true, 1, "[ParticipantsPane,ChatWidget]|Border|VideoCallWidget|Border|WebCollabWidget"},
        {"CWP", true, 2, "[ParticipantsPane,ChatWidget]|Border|WebCollabWidget"},
        {"CW", true, 2, "[ParticipantsPane]|Border|ChatWidget|Border|WebCollabWidget"},
        {"VCWP", false, 3, "[VideoCallWidget,ChatWidget]|WebCollabWidget"},
        {"VCW", false, 3, "ChatWidget|Border|VideoCallWidget|Border|WebCollabWidget"},
        {"VWP", true, 4, "[VideoCallWidget,ParticipantsPane]|Border|WebCollabWidget"},
        {"VW", true, 4, "[ParticipantsPane]|Border|VideoCallWidget|Border|WebCollabWidget"},
        {"V", true, 5, "[ParticipantsPane]|Border|VideoCallWidget"},
        {"CW", false, 6, "ChatWidget|Border|WebCollabWidget"},
        {"CV", false, 7, "ChatWidget|Border|VideoCallWidget"},
        {"C", true, 8, "[ParticipantsPane]|Border|ChatWidget"},
        {"W", true, 9, "[ParticipantsPane]|Border|WebCollabWidget"},
        {"VW", false, 10, "[VideoCallWidget]|WebCollabWidget"},
        {"V", false, 11, "VideoCallWidget"},
        {"W", false, 12, "WebCollabWidget"},
        {"C", false, 13, "ChatWidget"},
        {"AC", false, 13, "ChatWidget"},
        {"A", false, 14, "CallWidget"},
        {"A", true, 14, "[ParticipantsPane]"},
        {"", true, 15, "[ParticipantsPane]"},
        {"", false, 16, ""},
    };
    for (const auto& r : rows) {
        QTest::addRow("%d %s%s", r.row, r.letters, r.left ? " left pane" : "")
            << QString::fromLatin1(r.letters) << r.left << r.row << QString::fromLatin1(r.shown);
    }
}

} // namespace CommsArrangementCases
