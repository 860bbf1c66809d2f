#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Utils {

// One yes-or-no setting, read and written through Vyx::Settings of its
// type: the settings pages bind check boxes to it. A stored text that is no
// flag ("true", "1", "yes", "on" or "false", "0", "no", "off", in any case,
// blanks around ignored) reads as the default.
class SettingsValue : public QObject
{
    Q_OBJECT

public:
    SettingsValue(int settingsType, const QString& key, bool defaultValue, QObject* parent = nullptr);

    bool getValue() const;
    QString key() const { return m_Key; }

public slots:
    // Stores at once; valueChanged when the stored value changes.
    void setValue(bool value);

signals:
    void valueChanged(bool value);

private:
    int m_Type;
    QString m_Key;
    bool m_Default;
};

} // namespace Utils
} // namespace Vyx
