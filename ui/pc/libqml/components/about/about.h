#pragma once

#include "libqml/window/qml_window.h"

namespace QML {

// The About window: product name, version, the rights line with the build
// year and the organisation, and the licence notices of the libraries the
// product uses. Fixed size; deletes itself when closed.
class About : public Window
{
    Q_OBJECT
    Q_PROPERTY(QString versionInfo READ versionInfo NOTIFY versionInfoChanged)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString organizationName READ organizationName CONSTANT)
    Q_PROPERTY(int buildYear READ buildYear CONSTANT)
    Q_PROPERTY(QString qtversionInfo READ qtversionInfo CONSTANT)

public:
    About(bool alwaysOnTop, Utils::WindowOwner parent);
    ~About() override;

    static const char* const Version;
    static const char* const BuildDate;

    QString versionInfo() const;
    QString productName() const;
    QString organizationName() const;
    int buildYear() const;
    QString qtversionInfo() const;

    // The year of a build date in the form "Feb 17 2016" (repeated blanks
    // allowed, as the compiler writes single-digit days); 0 when unreadable.
    static int yearOfBuildDate(const QString& date);

    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

signals:
    void versionInfoChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setTitle();
};

} // namespace QML
