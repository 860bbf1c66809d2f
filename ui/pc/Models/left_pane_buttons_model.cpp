/*
 * Builds the left pane's view buttons from the configuration at construction, picks the view to
 * start in, and on destruction writes the last active view's name to the user's settings.
 * buildButtons fills m_Buttons sorted by position. startView then tries the stored name, then the
 * configured default, then the first button. The destructor maps m_LastActiveView back to a name.
 * The sort proxy orders rows by the position role.
 */
#include "Models/left_pane_buttons_model.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <algorithm>

namespace Models {

namespace {

const char* const kLeftPaneSetting = "mainWindow/leftpane";

// Configuration values: which buttons exist, the default view's name, and
// the positions (17 + type).
constexpr int kProjectRooms = 62;
constexpr int kMyRoom = 63;
constexpr int kDirectory = 157;
constexpr int kWebButton = 421;
constexpr int kDefaultView = 16;
constexpr int kFirstPosition = 17;
constexpr int kButtonCount = 6;

const char* const kImageBases[kButtonCount] = {
    "qrc:/windows/MainWindow/lp_contacts", "qrc:/windows/MainWindow/lp_ownroom",   "qrc:/windows/MainWindow/lp_history",
    "qrc:/windows/MainWindow/lp_dialpad",  "qrc:/windows/MainWindow/lp_directory", "qrc:/windows/MainWindow/lp_extapp"};

} // namespace

LeftPaneButtonsModel::LeftPaneButtonsModel(const Vyx::Configuration::Config* config, QObject* parent,
                                           const QList<int>& absent)
    : QAbstractListModel(parent)
    , m_Absent(absent)
    , m_Config(config)
{
    // startView reads m_Buttons and calls first() on it, so the buttons must be built before it
    // runs, and it is skipped when none exist.
    buildButtons();
    if (m_Config && !m_Buttons.isEmpty())
        m_LastActiveView = startView();
}

LeftPaneButtonsModel::~LeftPaneButtonsModel()
{
    QString name;
    for (const Button& button : qAsConst(m_Buttons)) {
        if (button.type == m_LastActiveView) {
            name = button.name;
            break;
        }
    }
    // A last view that has no button, or a model with no buttons, stores an empty name, which
    // startView treats like an unset setting.
    Vyx::Settings(Vyx::Settings::User).setValue(QLatin1String(kLeftPaneSetting), name);
}

QString LeftPaneButtonsModel::buttonName(int type)
{
    switch (type) {
    case ContactsButton: return QStringLiteral("contacts");
    case RoomsButton: return QStringLiteral("rooms");
    case HistoryButton: return QStringLiteral("history");
    case DialpadButton: return QStringLiteral("dialpad");
    case DirectoryButton: return QStringLiteral("directory");
    case WebButton: return QStringLiteral("web-button");
    default: return QString();
    }
}

void LeftPaneButtonsModel::buildButtons()
{
    if (!m_Config)
        return;
    // Indexed by button type, in the same order as kImageBases: contacts, history and dial pad are
    // always present, and rooms need either of two configuration values.
    const bool present[kButtonCount] = {true,
                                        m_Config->isSet(kProjectRooms) || m_Config->isSet(kMyRoom),
                                        true,
                                        true,
                                        m_Config->isSet(kDirectory),
                                        m_Config->isSet(kWebButton)};
    int runningDefault = 1;
    for (int type = 0; type < kButtonCount; ++type) {
        if (!present[type] || m_Absent.contains(type))
            continue;
        // An unset position (0) takes the next number from 1 in type order. Example: contacts
        // configured at 3, with history and dial pad unset, gives history 1 and dial pad 2, so the
        // stable sort yields history, dial pad, contacts. Ties between configured and numbered
        // positions keep type order.
        int position = m_Config->getInt(kFirstPosition + type, 0);
        if (position == 0)
            position = runningDefault++;
        m_Buttons.append(Button{type, position, buttonName(type)});
    }
    std::stable_sort(m_Buttons.begin(), m_Buttons.end(),
                     [](const Button& a, const Button& b) { return a.position < b.position; });
}

int LeftPaneButtonsModel::startView() const
{
    const QString confDefault = getConfDefaultButtonAsString();
    // The stored name wins over the configured default; an empty stored name falls back to the
    // default.
    QString name = Vyx::Settings(Vyx::Settings::User).value(QLatin1String(kLeftPaneSetting), QString()).toString();
    if (name.isEmpty())
        name = confDefault;
    const auto hasName = [this](const QString& n) {
        return std::any_of(m_Buttons.cbegin(), m_Buttons.cend(), [&n](const Button& b) { return b.name == n; });
    };
    // A name no button carries, whether stored or configured, falls back to the first button by
    // position.
    if (!hasName(name))
        name = m_Buttons.first().name;
    // Rooms shown for project rooms alone do not open the user's own room
    // at start.
    if (name == buttonName(RoomsButton) && !m_Config->isSet(kMyRoom)) {
        // If the configured default names another existing button, start there. Otherwise take the
        // first button that is not rooms, staying on rooms only when it is the sole button.
        if (!hasName(confDefault) || confDefault == name) {
            for (const Button& button : m_Buttons) {
                if (button.name != name) {
                    name = button.name;
                    break;
                }
            }
        } else {
            name = confDefault;
        }
    }
    LOG_INFO() << "Left pane start view: " << name;
    return confNameToButtonType(name);
}

int LeftPaneButtonsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Buttons.size();
}

QVariant LeftPaneButtonsModel::data(const QModelIndex& index, int role) const
{
    // Rows follow m_Buttons' position order, while the image table is indexed by the button's
    // type.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Buttons.size())
        return QVariant();
    const Button& button = m_Buttons.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return QString::fromLatin1(kImageBases[button.type]);
    case Qt::ToolTipRole: return getToolTip(button.type);
    case ButtonTypeRole: return button.type;
    case PositionRole: return button.position;
    default: return QVariant();
    }
}

QHash<int, QByteArray> LeftPaneButtonsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ButtonTypeRole, "buttonType");
    return names;
}

QString LeftPaneButtonsModel::getToolTip(int type) const
{
    // Rooms and the web button get an empty tool tip.
    switch (type) {
    case ContactsButton: return tr("Contacts");
    case HistoryButton: return tr("Communication History");
    case DialpadButton: return tr("Dialpad");
    case DirectoryButton: return tr("Directory");
    default: return QString();
    }
}

QString LeftPaneButtonsModel::getConfDefaultButtonAsString() const
{
    return m_Config ? m_Config->getString(kDefaultView) : QString();
}

int LeftPaneButtonsModel::confNameToButtonType(const QString& name) const
{
    // An unmatched name gives the contacts type, even when contacts has no button.
    for (const Button& button : m_Buttons) {
        if (button.name == name)
            return button.type;
    }
    return ContactsButton;
}

LeftPaneButtonsSortModel::LeftPaneButtonsSortModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Only the sort role is set here; rows are reordered once sort() is called on the proxy.
    setSortRole(LeftPaneButtonsModel::PositionRole);
}

} // namespace Models
