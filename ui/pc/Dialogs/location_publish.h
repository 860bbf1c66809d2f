#pragma once

#include "Widgets/window.h"

#include <Vyx/Utils/Location.h>

#include "libqml/window/qml_view.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Dialogs {

// "My Location": which location goes into the own presence, the one the
// service determined or a manual description with a time zone, or none.
// It shows the local time at the chosen place (refreshed every minute while
// in use) and remembers the last manual choice under
// "presence/location_publish/". The presence helper owns one, calls
// loadSettings() before each showing, and hears the answer through
// locationChanged. The dialog never closes for good: an answer or the close
// button hides it (the close button sends no answer).
class LocationPublish : public Widgets::Window
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 60000;
    static constexpr int ManualLocationMaxLength = 100;

    // The time now (UTC); the computer's clock unless a test drives it.
    using Clock = std::function<QDateTime()>;

    // `refreshTimer` (taken over; a single-shot timer by default) paces the
    // minute refresh; `timeZoneFile` is the theme's time-zone list.
    explicit LocationPublish(Utils::WindowOwner parent, QML::ViewTimer* refreshTimer = nullptr, Clock clock = Clock(),
                             const QString& timeZoneFile = QStringLiteral(":/location_data/timezone.csv"));
    ~LocationPublish() override;

    // From the settings; rebuilds the time zones and starts the clock.
    Q_INVOKABLE void loadSettings();
    // The manual choice as a location record.
    Vyx::Utils::Location::Info getManualLocationInfo() const;

    // The time-zone entries ("(UTC+02:00) Helsinki") of a time-zone file's
    // text: "name",<field>,<offset>[,...] per line; lines without a valid
    // offset are left out, western zones first.
    // Lines left out are counted in `badLines` and in one log line.
    static QStringList parseTimeZones(const QByteArray& data, int* badLines = nullptr);
    // Whether a text is a UTC offset as the lists write it: a sign, two-digit
    // hours up to 14, a colon and two-digit minutes below 60.
    static bool isOffset(const QString& text);
    // "+02:00" becomes "+03:00", "-05:00" becomes "-04:00"; anything else
    // comes back unchanged (logged).
    static QString adjustForDaylightSaving(const QString& offset);
    // The place of a record: the manual text, else the city with the
    // country (or, in the United States, the state).
    static QString placeText(const Vyx::Utils::Location::Info& info);

    bool canClose() override;

signals:
    void locationChanged(Vyx::Utils::Location::Info location, bool dontAskAgain, bool accepted);

public slots:
    void locationsReceived(Vyx::Utils::Location::Info automatic, Vyx::Utils::Location::Info manual);
    void locationTextChanged();
    void timezoneIndexChanged();
    void updateTimeRelatedText();
    void setLocation();
    void clearLocation();
    void updateUi();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    void retranslate();
    void rebuildTimeZones();
    // The offset of the chosen entry (empty for "No Time").
    QString chosenOffset() const;
    bool timeChosen() const;
    QString timeText(const Vyx::Utils::Location::Info& info) const;
    void resetAndHide();
    void refreshTick();

    Vyx::Utils::Location::Info m_Automatic;
    QStringList m_TimeZones;
    QML::ViewTimer* m_Refresh;
    Clock m_Clock;

    QLabel* m_Label = nullptr;
    QRadioButton* m_AutoLocation = nullptr;
    QRadioButton* m_ManualLocation = nullptr;
    QButtonGroup* m_ButtonGroup = nullptr;
    QLineEdit* m_RegionEdit = nullptr;
    QComboBox* m_TimeComboBox = nullptr;
    QCheckBox* m_DstCheckBox = nullptr;
    QCheckBox* m_AlwaysAsk = nullptr;
    QLabel* m_LocationToPublish = nullptr;
    QPushButton* m_SetLocation = nullptr;
    QPushButton* m_ClearLocation = nullptr;
};

} // namespace Dialogs
