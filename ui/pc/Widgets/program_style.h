#pragma once

#include <QProxyStyle>

namespace Widgets {

// The program's widget style: the platform's own, except that the pictures
// Qt's styles take from PNG files for the tool and menu bars' extension
// button are read as PNG and nothing else. Qt's icon engine would otherwise
// try every image plug-in on them, loading each, when the first menu bar
// is made (the login window's).
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace Widgets
