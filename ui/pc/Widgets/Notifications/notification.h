#pragma once

#include <Widgets/Notifications/base.h>

class QLabel;
class QPushButton;

namespace Widgets {
namespace Notifications {

// A short text message with a close button and a place for an icon. A click
// anywhere on it closes it.
class Notification : public Base
{
    Q_OBJECT

public:
    enum IconKind { NoIcon = 0, Information = 1, Warning = 2 };

    explicit Notification(int timeout);

    virtual void setIcon(int kind);
    virtual void setText(const QString& text);

    int icon() const { return m_Icon; }
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_Icon = NoIcon;
    QLabel* m_IconLabel;
    QLabel* m_TextLabel;
};

} // namespace Notifications
} // namespace Widgets
