#pragma once

// A non-clickable text line of a menu whose text is set at run time (the
// selected contacts' names, "Participants", the executive called as). It is
// disabled from the start, so it renders grey and never triggers.

#include <QAction>

namespace Utils {

class MenuLabel : public QAction
{
    Q_OBJECT

public:
    explicit MenuLabel(QObject* parent);

    // With the flag set, an empty text hides the line.
    void setHideWhenEmpty(bool hide);
    bool hideWhenEmpty() const { return m_HideWhenEmpty; }

public slots:
    void setText(const QString& text);

private:
    bool m_HideWhenEmpty = false;
};

} // namespace Utils
