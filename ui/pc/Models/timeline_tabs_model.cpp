/*
 * Builds the history view's tabs once from the configuration and answers which filter a tab index
 * or the stored setting stands for. The constructor appends calls, then chat and voice mail when
 * configured, numbering unset positions in that order before sorting by position. The other
 * methods only read m_Tabs.
 */
#include "Models/timeline_tabs_model.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <algorithm>

namespace Models {

namespace {

// The filter types of the history (Vyx::Models::TimelineFilter::Type).
enum FilterType { Chat = 0, Calls = 1, VoiceMail = 2 };

// Configuration values: the account has chat, voice mail; the positions.
constexpr int HasChat = 372;
constexpr int HasVoiceMail = 126;
constexpr int ChatPosition = 216;
constexpr int CallsPosition = 217;
constexpr int VoiceMailPosition = 218;

const char* const kFilterFlag = "timeline/filterFlag";

} // namespace

TimeLineTabsModel::TimeLineTabsModel(const Vyx::Configuration::Config* config, QObject* parent)
    : QAbstractListModel(parent)
    , m_Config(config)
{
    if (!config)
        return;
    int nextDefault = 1;
    // Defaults are numbered in the order tabs are added. Example: chat configured at 1, with calls
    // and voice mail unset, gives calls 1 and voice mail 2. The stable sort then keeps calls ahead
    // of chat on their tie, followed by voice mail.
    auto add = [&](int type, int positionValue, const QString& name) {
        int position = config->getInt(positionValue, 0);
        if (position == 0)
            position = nextDefault++;
        m_Tabs.append(Tab{type, position, name});
    };
    add(Calls, CallsPosition, QStringLiteral("calls"));
    if (config->isSet(HasChat))
        add(Chat, ChatPosition, QStringLiteral("chat"));
    if (config->isSet(HasVoiceMail))
        add(VoiceMail, VoiceMailPosition, QStringLiteral("voicemail"));
    std::stable_sort(m_Tabs.begin(), m_Tabs.end(), [](const Tab& a, const Tab& b) { return a.position < b.position; });
}

int TimeLineTabsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Tabs.size();
}

QVariant TimeLineTabsModel::data(const QModelIndex& index, int role) const
{
    // checkIndex also rejects rows past m_Tabs, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Tab& tab = m_Tabs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (tab.filterType) {
        case Chat: return QStringLiteral("qrc:/windows/MainWindow/History/timeline_chat_tab");
        case Calls: return QStringLiteral("qrc:/windows/MainWindow/History/timeline_call_tab");
        // Voice mail, and any other type, gets the voice mail image.
        default: return QStringLiteral("qrc:/windows/MainWindow/History/timeline_vm_tab");
        }
    case FilterTypeRole: return tab.filterType;
    case PositionRole: return tab.position;
    default: return QVariant();
    }
}

QHash<int, QByteArray> TimeLineTabsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(FilterTypeRole, "filterType");
    return names;
}

QString TimeLineTabsModel::getToolTip(int index) const
{
    // With no tabs, filterTypeAt gives 0, so the tool tip reads "Chat" even though no chat tab
    // exists.
    switch (filterTypeAt(index)) {
    case Chat: return tr("Chat");
    case Calls: return tr("Calls");
    case VoiceMail: return tr("VoiceMail");
    default: return QString();
    }
}

int TimeLineTabsModel::filterTypeAt(int index) const
{
    if (m_Tabs.isEmpty())
        return 0;
    if (index < 0 || index >= m_Tabs.size())
        return m_Tabs.first().filterType;
    return m_Tabs.at(index).filterType;
}

int TimeLineTabsModel::initialFilterType() const
{
    const QString first = m_Tabs.isEmpty() ? QString() : m_Tabs.first().name;
    // The first tab's name is the default when nothing is stored, and a stored name of a tab not
    // built now falls back to it as well.
    QString name = Vyx::Settings(Vyx::Settings::User).value(QLatin1String(kFilterFlag), first).toString();
    const auto named = [&name](const Tab& tab) { return tab.name == name; };
    if (std::none_of(m_Tabs.cbegin(), m_Tabs.cend(), named))
        name = first;
    const auto found = std::find_if(m_Tabs.cbegin(), m_Tabs.cend(), named);
    // Without tabs, both names are empty and nothing matches, giving 0.
    return found == m_Tabs.cend() ? 0 : found->filterType;
}

QString TimeLineTabsModel::tabName(int filterType) const
{
    for (const Tab& tab : m_Tabs)
        if (tab.filterType == filterType)
            return tab.name;
    return QString();
}

} // namespace Models
