/*
 * Builds the text pop-up on top of Base: a right-aligned close button sits above a row holding an
 * icon and word-wrapped text. The width is fixed at 300 and the height follows the content. A
 * built-in style sheet gives the look until a theme styles the pop-up. setText() cleans and
 * shortens the text before showing it, then resizes the pop-up. The close button and a press
 * anywhere both call close(), which Base turns into closed() and deletion.
 */
#include "Widgets/Notifications/notification.h"

#include <Hyl/Core/Logging/Log.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Widgets {
namespace Notifications {

namespace {

// The look until the theme's style sheet styles the pop-up.
const char* const DefaultStyle
    = "Widgets--Notifications--Notification { background-color: #fdfdfd; border: 1px solid #8a9099; "
      "border-radius: 4px; }"
      "Widgets--Notifications--Notification QLabel { color: #1f2328; font-size: 13px; }"
      "QPushButton#notificationCloseButton { border: none; background: transparent; padding: 0px; }"
      "QPushButton#notificationCloseButton:hover { background-color: #e4e6ea; border-radius: 2px; }";

// The width is fixed, so adjustSize() only sets the height from the wrapped text.
const int Width = 300;
// A pop-up shows a short message; longer texts are cut so that the pop-up
// stays a pop-up.
const int MaxTextLength = 400;

} // namespace

Notification::Notification(int timeout)
    : Base(timeout)
    , m_IconLabel(new QLabel(this))
    , m_TextLabel(new QLabel(this))
{
    setStyleSheet(QString::fromLatin1(DefaultStyle));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 12);
    layout->setSpacing(0);

    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("notificationCloseButton"));
    closeButton->setEnabled(true);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setFixedSize(18, 18);
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    CONNECT4(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(8);
    m_IconLabel->setObjectName(QStringLiteral("notificationIcon"));
    m_TextLabel->setObjectName(QStringLiteral("notificationText"));
    // Texts may come from outside: shown as they are, never as markup.
    m_TextLabel->setTextFormat(Qt::PlainText);
    m_TextLabel->setWordWrap(true);
    row->addWidget(m_IconLabel, 0, Qt::AlignTop);
    row->addWidget(m_TextLabel, 1);
    layout->addLayout(row);

    setFixedWidth(Width);
    // Sizes the empty pop-up; setText() does this again for each new text.
    adjustSize();
}

void Notification::setIcon(int kind)
{
    m_Icon = kind;
    m_IconLabel->setPixmap(QPixmap());
}

void Notification::setText(const QString& text)
{
    QString shown = text;
    // Control characters such as tab or carriage return become spaces; only newline is kept, so
    // the label still breaks lines where the text does.
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    if (shown.size() > MaxTextLength)
        shown = shown.left(MaxTextLength - 1) + QChar(0x2026);
    m_TextLabel->setText(shown);
    adjustSize();
}

QString Notification::text() const
{
    return m_TextLabel->text();
}

void Notification::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The pop-up ends the same way the timer and the close button end it.
    close();
}

} // namespace Notifications
} // namespace Widgets
