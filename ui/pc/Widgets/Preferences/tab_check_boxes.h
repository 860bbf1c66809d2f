#pragma once

#include <QCheckBox>
#include <QString>

namespace Preferences {
namespace Widgets {

// A check box for one optional tab of the main window, checked when its
// bool key of the user settings (default true) is set when the box is
// built. Nothing here writes the key back.
class CheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString m_Setting READ setting CONSTANT)

public:
    CheckBox(const QString& text, const QString& key);

    QString setting() const { return m_Setting; }

private:
    const QString m_Setting;
};

namespace CheckBoxes {

class MessagesBox : public CheckBox
{
    Q_OBJECT

public:
    explicit MessagesBox(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString label();
};

class CallHistoryBox : public CheckBox
{
    Q_OBJECT

public:
    explicit CallHistoryBox(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString label();
};

class NewsBox : public CheckBox
{
    Q_OBJECT

public:
    explicit NewsBox(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString label();
};

class FacebookBox : public CheckBox
{
    Q_OBJECT

public:
    explicit FacebookBox(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString label();
};

class ServicesBox : public CheckBox
{
    Q_OBJECT

public:
    explicit ServicesBox(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString label();
};

class DialpadBox : public CheckBox
{
    Q_OBJECT

public:
    explicit DialpadBox(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString label();
};

// A new box for one of the six tab keys ("settings/messagesTabEnabled",
// "settings/callhistoryTabEnabled", "settings/newsTabEnabled",
// "settings/facebookTabEnabled", "settings/servicesTabEnabled",
// "settings/dialpadTabEnabled"), compared exactly; null for any other key.
// The caller owns it.
CheckBox* createTabBox(const QString& key);

} // namespace CheckBoxes
} // namespace Widgets
} // namespace Preferences
