/*
 * Lets the user choose the location placed in their presence: the automatically determined one, a
 * manual description with a UTC offset, or none. The constructor builds the form, reads the
 * time-zone list into m_TimeZones and fills the time combo box through rebuildTimeZones.
 * loadSettings restores the last manual choice and starts the single-shot refresh timer, which
 * refreshTick restarts every minute. The widget slots keep the radio buttons, the DST box and the
 * Publish button in step through updateUi, which also rewrites the preview texts. setLocation or
 * clearLocation emits locationChanged, and resetAndHide returns the form to automatic and hides
 * it.
 */
#include "Dialogs/location_publish.h"

#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// A time-zone file is the theme's: lines beyond these are not read.
constexpr int MaxTimeZoneLines = 2000;
// The constructor reads at most MaxTimeZoneLines × MaxTimeZoneLineLength = 1,024,000 bytes. A line
// longer than 512 characters is counted as bad.
constexpr int MaxTimeZoneLineLength = 512;

// This key is only read in this file; its value is inverted to give the "always ask" check box
// state.
const QString DontAskAgainKey = QStringLiteral("presence/location_publish/dontAskAgain");
const QString ManuallyPublishedKey = QStringLiteral("presence/location_publish/manually_published");
const QString LastManualLocationKey = QStringLiteral("presence/location_publish/last_published_manual_location");
const QString LastTimeZoneKey = QStringLiteral("presence/location_publish/last_published_timezone");
const QString LastIpAddressKey = QStringLiteral("presence/location_publish/last_received_ip_address");

// Sign, two-digit hours, colon, two-digit minutes.
const QRegularExpression& offsetPattern()
{
    // Static, so the pattern is built once. It captures 1 the sign, 2 the hours and 3 the minutes;
    // for example "-05:30" gives "-", "05" and "30".
    static const QRegularExpression pattern(QStringLiteral("^([+-])(\\d{2}):(\\d{2})$"));
    return pattern;
}

// The offset of a combo-box entry: the text between "UTC" and the first ")".
// A place as the window shows it: control characters as blanks, and cut
// where the window would have to grow.
QString shownPlace(const Vyx::Utils::Location::Info& info)
{
    constexpr int Longest = 100;
    QString place = LocationPublish::placeText(info);
    // A tab or line break in a received place becomes a blank. A place of 130 characters is shown
    // as its first 100 plus "…", 101 in all.
    place.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral(" "));
    if (place.size() > Longest)
        place = place.left(Longest) + QChar(0x2026);
    return place;
}

QString offsetOf(const QString& entry)
{
    // "(UTC+02:00) Helsinki" gives start 1 and end 10, so mid(4, 6) is "+02:00". An entry without
    // "UTC" or a later ")" gives an empty string.
    const int start = entry.indexOf(QLatin1String("UTC"));
    if (start < 0)
        return QString();
    const int end = entry.indexOf(QLatin1Char(')'), start);
    return end < 0 ? QString() : entry.mid(start + 3, end - start - 3);
}

QString locationText(const char* text)
{
    // The translation context is "LocationPublishDialog" for every text routed through here.
    return QCoreApplication::translate("LocationPublishDialog", text);
}

} // namespace

LocationPublish::LocationPublish(Utils::WindowOwner parent, QML::ViewTimer* refreshTimer, Clock clock,
                                 const QString& timeZoneFile)
    : Widgets::Window(parent, false, true)
    , m_Refresh(refreshTimer ? refreshTimer : new QML::SingleShotViewTimer(this))
    , m_Clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    // This also adopts a timer passed in, so the timer is destroyed with the dialog either way.
    m_Refresh->setParent(this);
    setObjectName(QStringLiteral("LocationPublishDialog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    buildForm();
    retranslate();

    QFile file(timeZoneFile);
    // A missing or unreadable file leaves m_TimeZones empty. The combo box then offers only "No
    // Time" and the suggested entries.
    if (file.open(QIODevice::ReadOnly))
        m_TimeZones = parseTimeZones(file.read(qint64(MaxTimeZoneLines) * MaxTimeZoneLineLength));
    else
        LOG_WARNING() << "No time-zone list (" << timeZoneFile << "): only the suggested times are offered";

    // The timer fires once per start; refreshTick restarts it, so refreshing runs from
    // loadSettings until resetAndHide stops it.
    CONNECT4(m_Refresh, &QML::ViewTimer::timeout, this, &LocationPublish::refreshTick);
    m_AlwaysAsk->setChecked(!Vyx::Settings(Vyx::Settings::User).value(DontAskAgainKey, false).toBool());
    rebuildTimeZones();

    CONNECT4(m_SetLocation, &QPushButton::clicked, this, &LocationPublish::setLocation);
    CONNECT4(m_ClearLocation, &QPushButton::clicked, this, &LocationPublish::clearLocation);
    CONNECT4(m_RegionEdit, &QLineEdit::textChanged, this, &LocationPublish::locationTextChanged);
    CONNECT4(m_TimeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
             &LocationPublish::timezoneIndexChanged);
    // Clicking the DST box also refreshes the preview, because getManualLocationInfo shifts the
    // offset when that box is checked.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_AutoLocation), static_cast<QAbstractButton*>(m_DstCheckBox),
          static_cast<QAbstractButton*>(m_ManualLocation)})
        CONNECT4(button, &QAbstractButton::clicked, this, &LocationPublish::updateUi);

    updateUi();
    m_SetLocation->setFocus();
    // The window is sized once from its contents and then fixed. shownPlace cuts long places
    // instead of letting the window widen.
    adjustSize();
    setFixedSize(size());
}

LocationPublish::~LocationPublish() = default;

void LocationPublish::buildForm()
{
    setMaximumSize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_Label = new QLabel(this);
    m_Label->setObjectName(QStringLiteral("label"));
    m_Label->setWordWrap(true);
    layout->addWidget(m_Label);

    m_AutoLocation = new QRadioButton(this);
    m_AutoLocation->setObjectName(QStringLiteral("autoLocation"));
    m_AutoLocation->setChecked(true);
    m_ManualLocation = new QRadioButton(this);
    m_ManualLocation->setObjectName(QStringLiteral("manualLocation"));
    m_ButtonGroup = new QButtonGroup(this);
    m_ButtonGroup->setObjectName(QStringLiteral("buttonGroup"));
    m_ButtonGroup->addButton(m_AutoLocation);
    m_ButtonGroup->addButton(m_ManualLocation);
    layout->addWidget(m_AutoLocation);
    layout->addWidget(m_ManualLocation);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(16, 0, 0, 0);
    m_RegionEdit = new QLineEdit(this);
    m_RegionEdit->setObjectName(QStringLiteral("regionEdit"));
    m_RegionEdit->setMinimumWidth(240);
    m_RegionEdit->setMaxLength(ManualLocationMaxLength);
    m_TimeComboBox = new QComboBox(this);
    m_TimeComboBox->setObjectName(QStringLiteral("timeComboBox"));
    m_TimeComboBox->setMinimumWidth(100);
    m_TimeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_TimeComboBox->setMinimumContentsLength(40);
    m_DstCheckBox = new QCheckBox(this);
    m_DstCheckBox->setObjectName(QStringLiteral("dstCheckBox"));
    // Disabled until a time entry is chosen; rebuildTimeZones and timezoneIndexChanged enable it.
    m_DstCheckBox->setEnabled(false);
    grid->addWidget(m_RegionEdit, 0, 0);
    grid->addWidget(m_TimeComboBox, 0, 1);
    grid->addWidget(m_DstCheckBox, 1, 0, 1, 2);
    grid->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2, 2, 1);
    layout->addLayout(grid);

    m_AlwaysAsk = new QCheckBox(this);
    m_AlwaysAsk->setObjectName(QStringLiteral("alwaysAskCheckbox"));
    m_AlwaysAsk->setChecked(true);
    layout->addWidget(m_AlwaysAsk);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_LocationToPublish = new QLabel(this);
    m_LocationToPublish->setObjectName(QStringLiteral("locationToPublish"));
    // Plain text, because the preview contains place names received from the service.
    m_LocationToPublish->setTextFormat(Qt::PlainText);
    m_LocationToPublish->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_LocationToPublish->setWordWrap(true);
    layout->addWidget(m_LocationToPublish);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->addItem(new QSpacerItem(128, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_SetLocation = new QPushButton(this);
    m_SetLocation->setObjectName(QStringLiteral("setLocationButton"));
    // The default button, so Enter in the form publishes.
    m_SetLocation->setDefault(true);
    m_ClearLocation = new QPushButton(this);
    m_ClearLocation->setObjectName(QStringLiteral("clearLocationButton"));
    buttons->addWidget(m_SetLocation);
    buttons->addWidget(m_ClearLocation);
    layout->addLayout(buttons);
}

void LocationPublish::retranslate()
{
    setWindowTitle(locationText("My Location"));
    m_Label->setText(locationText("Your location is automatically determined when a location change is detected. You "
                                  "can choose to publish the automatically determined location or manually set the "
                                  "location description and time zone."));
    m_AutoLocation->setText(locationText("Use auto location"));
    m_ManualLocation->setText(locationText("Use manual location"));
    m_RegionEdit->setPlaceholderText(locationText("Set Location"));
    m_DstCheckBox->setText(locationText("Adjust for Daylight Savings Time (DST)"));
    m_AlwaysAsk->setText(locationText("Always ask before publishing new location information"));
    m_SetLocation->setText(locationText("Publish Location"));
    m_ClearLocation->setText(locationText("No Location"));
}

QStringList LocationPublish::parseTimeZones(const QByteArray& data, int* badLines)
{
    QStringList western;
    QStringList others;
    int bad = 0;
    const QList<QByteArray> lines = data.split('\n');
    for (int i = 0; i < lines.size() && i < MaxTimeZoneLines; ++i) {
        // The line end ("\n" or "\r\n") is not part of the record.
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty())
            continue;
        ++bad; // until the line proves good
        // A line that fails any later check stays counted in bad.
        if (line.size() > MaxTimeZoneLineLength || !line.startsWith(QLatin1Char('"')))
            continue;
        const int close = line.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            continue;
        // Control characters have no place in a list entry.
        QString name = line.mid(1, close - 1);
        name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
        // For the line "Helsinki",x,+02:00, close is 9, mid(11) is "x,+02:00", and fields[1] is
        // "+02:00". close + 2 skips the quote and the comma after it.
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        const QString offset = fields.at(1).trimmed();
        if (name.trimmed().isEmpty() || !isOffset(offset))
            continue;
        --bad;
        const QString entry = QStringLiteral("(UTC%1) %2").arg(offset, name);
        // Negative offsets are prepended, so they come out in reverse file order ahead of the
        // rest. File lines at -05:00 and then -08:00 are listed as -08:00 first.
        if (offset.startsWith(QLatin1Char('-')))
            western.prepend(entry);
        else
            others.append(entry);
    }
    // Non-empty lines past the limit are never parsed, but they are counted in the warning.
    for (int i = MaxTimeZoneLines; i < lines.size(); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            ++bad;
    if (bad > 0)
        LOG_WARNING() << "Time-zone list: " << bad << " lines left out (not \"name\",field,+hh:mm or beyond "
                      << MaxTimeZoneLines << " lines)";
    if (badLines)
        *badLines = bad;
    return western + others;
}

bool LocationPublish::isOffset(const QString& text)
{
    const QRegularExpressionMatch match = offsetPattern().match(text);
    // "+14:00" passes; "+15:00" and "+05:60" fail. The sign does not affect the hour limit.
    return match.hasMatch() && match.captured(2).toInt() <= 14 && match.captured(3).toInt() < 60;
}

QString LocationPublish::adjustForDaylightSaving(const QString& offset)
{
    const QRegularExpressionMatch match = offsetPattern().match(offset);
    if (!match.hasMatch()) {
        LOG_ERROR() << "hours.exactMatch( timeZone )"
                    << " failed";
        return offset;
    }
    const int sign = match.captured(1) == QLatin1String("-") ? -1 : 1;
    // For "-05:00", sign is -1 and hours is -5 + 1 = -4. The result is written as "-04:00",
    // keeping the original sign and minutes.
    const int hours = sign * match.captured(2).toInt() + 1;
    return QStringLiteral("%1%2:%3")
        .arg(match.captured(1))
        .arg(qAbs(hours), 2, 10, QLatin1Char('0'))
        .arg(match.captured(3));
}

QString LocationPublish::placeText(const Vyx::Utils::Location::Info& info)
{
    if (!info.manualLocation.isEmpty())
        return info.manualLocation;
    // City "Austin", country "United States", state "TX" gives "Austin, TX". City "Oslo", country
    // "Norway" gives "Oslo, Norway". An empty second part leaves the city alone.
    const bool unitedStates = info.country.compare(QLatin1String("UNITED STATES"), Qt::CaseInsensitive) == 0;
    const QString second = unitedStates ? info.state : info.country;
    return second.isEmpty() ? info.city : info.city + QStringLiteral(", ") + second;
}

void LocationPublish::rebuildTimeZones()
{
    // Without the blocker, the model swap and index change would run timezoneIndexChanged, which
    // can switch the form to manual.
    const QSignalBlocker blocker(m_TimeComboBox);
    const Vyx::Settings settings(Vyx::Settings::User);
    QStringList suggestions{locationText("No Time"), locationText("Suggested times")};

    // The local date-time taken as if it were UTC, minus the UTC date-time.
    const QDateTime utcNow = m_Clock().toUTC();
    QDateTime localAsUtc = utcNow.toLocalTime();
    localAsUtc.setTimeSpec(Qt::UTC);
    // At 12:00 UTC with a local time of 14:00, localAsUtc reads 14:00 UTC, so seconds is 7200 and
    // the entry reads "(UTC+02:00)".
    const qint64 seconds = utcNow.secsTo(localAsUtc);
    const QString computer
        = QStringLiteral("%1%2")
              .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(QTime(0, 0).addSecs(int(qAbs(seconds) % 86400)).toString(QStringLiteral("hh:mm")));
    suggestions << QStringLiteral("(UTC%1)").arg(computer) + locationText(" (Computer time)");
    if (!m_Automatic.timeZone.isEmpty())
        suggestions << QStringLiteral("(UTC%1)").arg(m_Automatic.timeZone) + locationText(" (Automatic time)");
    int lastUsed = -1;
    const QString lastZone = settings.value(LastTimeZoneKey).toString();
    // A stored value that is not a valid offset gets no "Last used" entry, and lastUsed stays -1.
    if (!lastZone.isEmpty() && isOffset(lastZone)) {
        lastUsed = suggestions.size();
        suggestions << QStringLiteral("(UTC%1)").arg(lastZone) + locationText(" (Last used)");
    }

    auto* model = new QStandardItemModel(m_TimeComboBox);
    for (const QString& text : suggestions + m_TimeZones)
        model->appendRow(new QStandardItem(text));
    m_TimeComboBox->setModel(model);
    // The rows become: 0 "No Time", 1 separator, 2 heading, then the remaining suggestions, then a
    // second separator. The file entries follow that separator. With four suggestions, the second
    // separator is row 5 and the file entries start at row 6.
    m_TimeComboBox->insertSeparator(1);
    m_TimeComboBox->insertSeparator(suggestions.size() + 1);
    // The heading, now at row 2, cannot be chosen.
    if (QStandardItem* heading = model->item(2)) {
        QFont italic = heading->font();
        italic.setItalic(true);
        heading->setFont(italic);
        heading->setFlags(Qt::NoItemFlags);
    }
    const bool manual = settings.value(ManuallyPublishedKey, false).toBool();
    // With the first separator, the last-used entry sits one row further.
    m_TimeComboBox->setCurrentIndex(manual && lastUsed >= 0 ? lastUsed + 1 : 0);
    // This is set directly, because the blocked signal does not reach timezoneIndexChanged.
    m_DstCheckBox->setEnabled(timeChosen());
}

bool LocationPublish::timeChosen() const
{
    // Row 0 is "No Time". The heading and the separators contain no "UTC", so their offset is
    // empty and they count as no time.
    return m_TimeComboBox->currentIndex() > 0 && !offsetOf(m_TimeComboBox->currentText()).isEmpty();
}

QString LocationPublish::chosenOffset() const
{
    return timeChosen() ? offsetOf(m_TimeComboBox->currentText()) : QString();
}

void LocationPublish::loadSettings()
{
    const Vyx::Settings settings(Vyx::Settings::User);
    m_AlwaysAsk->setChecked(!settings.value(DontAskAgainKey, false).toBool());
    if (settings.value(ManuallyPublishedKey, false).toBool()) {
        // Blocked so that restoring the text does not run locationTextChanged; the manual button
        // is checked explicitly instead.
        const QSignalBlocker blocker(m_RegionEdit);
        m_ManualLocation->setChecked(true);
        m_RegionEdit->setText(settings.value(LastManualLocationKey).toString().left(ManualLocationMaxLength));
    }
    rebuildTimeZones();
    updateUi();
    m_Refresh->start(RefreshIntervalMs);
}

void LocationPublish::refreshTick()
{
    updateTimeRelatedText();
    m_Refresh->start(RefreshIntervalMs);
}

Vyx::Utils::Location::Info LocationPublish::getManualLocationInfo() const
{
    Vyx::Utils::Location::Info info;
    // simplified() trims the text and collapses inner whitespace, so "  Home   office " becomes
    // "Home office".
    info.manualLocation = m_RegionEdit->text().simplified();
    const QString offset = chosenOffset();
    if (!offset.isEmpty())
        info.timeZone
            = m_DstCheckBox->isEnabled() && m_DstCheckBox->isChecked() ? adjustForDaylightSaving(offset) : offset;
    return info;
}

QString LocationPublish::timeText(const Vyx::Utils::Location::Info& info) const
{
    if (info.timeZone.isEmpty())
        return QString();
    // This is the current clock time at that offset, formatted by StringHelper. A record without a
    // time zone shows no time.
    return Utils::StringHelper::formatTime(Utils::StringHelper::timeAtUtcOffset(info.timeZone, m_Clock()).time());
}

void LocationPublish::updateTimeRelatedText()
{
    // The preview follows the selected radio button, while the automatic button's own label always
    // shows m_Automatic.
    const Vyx::Utils::Location::Info chosen = m_AutoLocation->isChecked() ? m_Automatic : getManualLocationInfo();
    m_LocationToPublish->setText(
        locationText("Location to be published: %1  %2").arg(shownPlace(chosen), timeText(chosen)));
    m_AutoLocation->setText(
        locationText("Use automatic location: %1  %2").arg(shownPlace(m_Automatic), timeText(m_Automatic)));
}

void LocationPublish::updateUi()
{
    // Publish is disabled only when manual is selected with neither a description nor a time.
    // Automatic, even when empty, stays publishable.
    m_SetLocation->setEnabled(
        !(m_ManualLocation->isChecked() && m_RegionEdit->text().simplified().isEmpty() && !timeChosen()));
    updateTimeRelatedText();
}

void LocationPublish::locationTextChanged()
{
    // Typing a description selects manual. Clearing the text does not switch back.
    if (!m_ManualLocation->isChecked() && !m_RegionEdit->text().isEmpty())
        m_ManualLocation->setChecked(true);
    updateUi();
}

void LocationPublish::timezoneIndexChanged()
{
    const bool chosen = timeChosen();
    m_DstCheckBox->setEnabled(chosen);
    // Choosing a time selects manual; choosing "No Time" leaves the selection as it is.
    if (!m_ManualLocation->isChecked() && chosen)
        m_ManualLocation->setChecked(true);
    updateUi();
}

void LocationPublish::locationsReceived(Vyx::Utils::Location::Info automatic, Vyx::Utils::Location::Info manual)
{
    m_Automatic = automatic;
    // A non-empty manual description from the caller selects manual and shows it, cut to the
    // field's limit. Otherwise automatic is selected.
    if (!manual.manualLocation.isEmpty()) {
        const QSignalBlocker blocker(m_RegionEdit);
        m_ManualLocation->setChecked(true);
        m_RegionEdit->setText(manual.manualLocation.left(ManualLocationMaxLength));
    } else {
        m_AutoLocation->setChecked(true);
    }
    updateUi();
}

void LocationPublish::setLocation()
{
    const bool manual = m_ManualLocation->isChecked();
    // The record is read before the settings writes, from the same widgets that the stored values
    // come from.
    const Vyx::Utils::Location::Info record = manual ? getManualLocationInfo() : m_Automatic;
    Vyx::Settings settings(Vyx::Settings::User);
    if (manual) {
        // The raw text and the offset before any DST shift are stored. rebuildTimeZones shows that
        // offset as "Last used".
        settings.setValue(LastManualLocationKey, m_RegionEdit->text());
        settings.setValue(LastTimeZoneKey, chosenOffset());
    }
    settings.setValue(LastIpAddressKey, m_Automatic.ipAddress);
    settings.setValue(ManuallyPublishedKey, manual);
    settings.sync();
    // The second argument is true when "always ask" is unchecked; the third argument tells a
    // publish from clearLocation's empty record.
    emit locationChanged(record, !m_AlwaysAsk->isChecked(), true);
    resetAndHide();
}

void LocationPublish::clearLocation()
{
    emit locationChanged(Vyx::Utils::Location::Info(), !m_AlwaysAsk->isChecked(), false);
    resetAndHide();
}

void LocationPublish::resetAndHide()
{
    m_DstCheckBox->setChecked(false);
    m_AutoLocation->setChecked(true);
    {
        const QSignalBlocker blocker(m_RegionEdit);
        m_RegionEdit->clear();
    }
    // Not blocked: moving to "No Time" runs timezoneIndexChanged, which disables the DST box and
    // refreshes the UI.
    m_TimeComboBox->setCurrentIndex(0);
    hide();
    // Stopping the timer ends the minute refresh until the next loadSettings.
    m_Refresh->stop();
}

bool LocationPublish::canClose()
{
    // Returning false keeps the window alive. The close button resets and hides the form but emits
    // no locationChanged.
    resetAndHide();
    return false;
}

void LocationPublish::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Rebuilding translates the suggestion texts, but it also resets the time choice to what
        // the settings give.
        rebuildTimeZones();
        updateUi();
    }
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
