/*
 * Registers the program's QML types through two small templates that fix every version at 1.0.
 * Creatable types are ones documents declare as elements. Uncreatable ones are known to documents
 * only through objects the program hands them, and one meta-object is registered for its enums
 * alone. A static flag makes repeated calls do nothing. QAction* is made a known meta-type before
 * any type is registered. Web views and the XMPP logger are not registered here; their own loaders
 * add them.
 */
#include "Models/contact_card_fields_model.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/qml_types.h"

#include "Models/left_pane_buttons_model.h"
#include "libqml/config/qml_config_xml.h"
#include "libqml/items/centered_flow.h"
#include "libqml/items/declarative_drag_area.h"
#include "libqml/items/declarative_drag_drop_event.h"
#include "libqml/items/declarative_drop_area.h"
#include "libqml/items/declarative_mime_data.h"
#include "libqml/items/qml_clipboard_adapter.h"
#include "libqml/items/qml_combo_box.h"
#include "libqml/items/qml_logger.h"
#include "libqml/items/qml_menu.h"
#include "libqml/items/qml_pixmap.h"
#include "libqml/items/list_row_face.h"
#include "libqml/items/participant_row_face.h"
#include "libqml/items/chat_page_bridge.h"
#include "libqml/items/chat_pane.h"
#include "libqml/items/qml_tool_tip.h"
#include "libqml/items/view_share_brev.h"
#include "libqml/items/future_image.h"
#include "libqml/items/voice_mail_video.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/window/qml_view.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/qml_helper.h"
#include "Widgets/Notifications/communication_notification.h"

#include <BrevClient/ScrapingObject.h>
#include <Vyx/Services/PresenceRulesHandler.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/Message.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/ChatRoomsModel.h>
#include <Vyx/Models/Groups.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Models/TimelineEntryVoiceMail.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Models/WebButtonGroups.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QQmlEngine>

namespace {

// Module URIs shared by every registration below; a document reaches these types with, for
// example, import Kavrel 1.0.
const char* const kKavrel = "Kavrel";
const char* const kHalcyra = "Halcyra";

// Registers T under the given module and element name at version 1.0 so documents can declare it.
// Every creatable type below goes through here, so changing the version here changes it for all of
// them.
template <typename T>
void creatable(const char* module, const char* name)
{
    qmlRegisterType<T>(module, 1, 0, name);
}

// Registers T at version 1.0 without a way to create it. Documents can use objects of T that they
// are handed, but declaring one in QML fails with the reason text, converted from Latin-1.
template <typename T>
void uncreatable(const char* module, const char* name, const char* reason)
{
    qmlRegisterUncreatableType<T>(module, 1, 0, name, QString::fromLatin1(reason));
}

} // namespace

void registerQmlTypes()
{
    // The flag is set before the first registration, so every later call returns immediately
    // without registering anything again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    // Registered first, so QAction* is a known meta-type before any document loads.
    qRegisterMetaType<QAction*>();

    // Types that documents create, in this order. Among them are the items of
    // this program's own way of drawing long lists' rows (ListRowFace,
    // ListRowLook, ParticipantRowFace) and of hosting the chat page
    // (ChatPane, ChatPageBridge).
    creatable<QML::QmlSecurityClassMenu>(kKavrel, "SecurityClassificationMenu");
    // QmlMenu is the element Menu in Kavrel. It is distinct from the QMenu registered further
    // down, which documents cannot create.
    creatable<QML::QmlMenu>(kKavrel, "Menu");
    creatable<QML::QmlPixmap>(kKavrel, "Pixmap");
    creatable<QML::ListRowFace>(kKavrel, "ListRowFace");
    creatable<QML::ListRowLook>(kKavrel, "ListRowLook");
    creatable<QML::ParticipantRowFace>(kKavrel, "ParticipantRowFace");
    // ToolTip and Logger go into Halcyra, not Kavrel, so a document using them must import that
    // module too.
    creatable<QML::QmlToolTip>(kHalcyra, "ToolTip");
    creatable<QML::Logger>(kHalcyra, "Logger");
    // Kavrel's DropArea is not Qt Quick's: documents that use both import
    // one of the modules with a qualifier.
    creatable<DeclarativeDropArea>(kKavrel, "DropArea");
    creatable<DeclarativeDragArea>(kKavrel, "DragArea");
    // Five separate adapter classes, each registered under its own element name.
    creatable<QML::QComboBoxQmlAdapter>(kKavrel, "ComboBox");
    creatable<QML::QLoginComboBoxQmlAdapter>(kKavrel, "LoginComboBox");
    creatable<QML::QFilterComboBoxQmlAdapter>(kKavrel, "FilterComboBox");
    creatable<QML::QNumberSelectorComboBoxQmlAdapter>(kKavrel, "NumberSelectorComboBox");
    creatable<QML::QCommWinNumberSelectorComboBoxQmlAdapter>(kKavrel, "CommWinNumberSelectorComboBox");
    // WebView2 (with its attached type) comes with the web view library,
    // when a window first asks for it: QML::ensureWebViewTypes().
    creatable<CenteredFlow>(kKavrel, "CenteredFlow");
    creatable<QmlClipboardAdapter>(kKavrel, "QmlClipboardAdapter");
    creatable<QML::ChatPageBridge>(kKavrel, "ChatPageBridge");
    creatable<QML::ChatPane>(kKavrel, "ChatPane");
    creatable<QML::ViewShare>(kKavrel, "ViewShare");
    creatable<QML::ViewShareBrev>(kKavrel, "ViewShareBrev");
    // A class from the core controllers library is registered as a creatable element, so documents
    // can declare a Location directly.
    creatable<Vyx::Controllers::OVALocation>(kKavrel, "Location");
    // QXmppLogger comes with the QXmpp types library, when the XMPP console
    // is first made: QML::ensureXmppTypes().
    creatable<QML::VoiceMailVideo>(kHalcyra, "VoiceMailVideo");
    creatable<QML::FutureImage>(kKavrel, "FutureImage");

    // Types whose objects the program hands to documents.
    uncreatable<QML::CommunicationsWindow>(kKavrel, "CommunicationsWindow",
                                           "CommunicationsWindow cannot be created from QML");
    uncreatable<QML::CommunicationNotification>(kKavrel, "CommsNotification",
                                                "CommunicationNotification cannot be created from QML");
    uncreatable<Utils::Actions::CommunicationsWindowMenuActions>(
        kKavrel, "CommunicationsWindowMenuActions", "CommunicationsWindowMenuActions cannot be created from QML");
    uncreatable<QML::ContactCard>(kKavrel, "ContactCard", "ContactCard cannot be created from QML");
    uncreatable<Vyx::MediaEngine::CallBasePtr>(kKavrel, "Call", "Call cannot be created from QML");
    // ChatModel appears to documents as MessageModel: element names here need not match the class
    // names.
    uncreatable<Vyx::Models::ChatModel>(kKavrel, "MessageModel", "MessageModel cannot be created from QML");
    uncreatable<QML::View>(kKavrel, "View", "View cannot be created from QML");
    uncreatable<QML::ConfigXML>(kKavrel, "ConfigXML", "ConfigXML cannot be created from QML");
    // Qt's own abstract model and QMenu are registered so the program can hand documents models
    // and menus typed as these classes, under these names in Kavrel.
    uncreatable<QAbstractItemModel>(kKavrel, "QAbstractItemModel", "QAbstractItemModel cannot be created from QML");
    uncreatable<QMenu>(kKavrel, "QMenu", "QMenu cannot be created from QML");
    // The message's enums (its direction); there is no object to create.
    qmlRegisterUncreatableMetaObject(Vyx::Data::Message::staticMetaObject, kKavrel, 1, 0, "Message",
                                     QStringLiteral("Message cannot be created from QML"));
    // These two reasons end with a full stop, unlike the others; the text is what the QML engine
    // reports when a document tries to create the type.
    uncreatable<DeclarativeMimeData>(kKavrel, "MimeData", "MimeData cannot be created from QML.");
    uncreatable<DeclarativeDragDropEvent>(kKavrel, "DragDropEvent", "DragDropEvent cannot be created from QML.");
    uncreatable<QML::QmlHelper>(kKavrel, "QmlHelper", "QmlHelper cannot be created from QML");
    uncreatable<Vyx::Actions::Action>(kKavrel, "Action", "Action cannot be created from QML");
    uncreatable<Vyx::Presence::PresenceData>(kKavrel, "Presence", "Presence cannot be created from QML");
    uncreatable<Vyx::Models::Groups>(kKavrel, "GroupsModel", "GroupsModel cannot be created from QML");
    uncreatable<Vyx::Webcollab::WebcollabBase>(kKavrel, "WebcollabBase", "WebcollabBase cannot be created from QML");
    uncreatable<Vyx::Controllers::SecurityClassificationController>(
        kKavrel, "SecurityClassificationController", "SecurityClassificationController cannot be created from QML");
    uncreatable<Vyx::Controllers::CommunicationSession>(kKavrel, "CommunicationSession",
                                                        "CommunicationSession cannot be created from QML");
    uncreatable<QML::LoginWindow>(kKavrel, "LoginWindow", "LoginWindow cannot be created from QML");
    uncreatable<Vyx::Models::ChatRoomsModel>(kKavrel, "ChatRoomsModel", "ChatRoomsModel cannot be created from QML");
    uncreatable<Vyx::Data::CommsSessionParticipant>(kKavrel, "CommsSessionParticipant",
                                                    "CommsSessionParticipant cannot be created from QML");
    uncreatable<Models::LeftPaneButtonsModel>(kKavrel, "LeftPaneButtonsModel",
                                              "LeftPaneButtonsModel cannot be created from QML");
    uncreatable<Vyx::Models::TimelineEntryVoiceMail>(kKavrel, "TimelineEntryVoiceMail",
                                                     "TimelineEntryVoiceMail cannot be created from QML");
    uncreatable<Models::FieldData>(kKavrel, "FieldData", "FieldData cannot be created from QML");
    uncreatable<Vyx::Models::TimelineEntry>(kKavrel, "TimelineEntry", "TimelineEntry cannot be created from QML");
    uncreatable<Vyx::Models::TimelineFilter>(kKavrel, "TimelineFilter", "TimelineFilter cannot be created from QML");
    uncreatable<Vyx::ApiProvider::ConnectorData>(kKavrel, "ConnectorData", "ConnectorData cannot be created from QML");
    // From here on the handed-over types go into Halcyra. Several element names (Contact,
    // WebGroupsModel, WindowInformation) differ from their class names, so search documents by the
    // element name.
    uncreatable<Vyx::Contacts::IContact>(kHalcyra, "Contact", "Contact cannot be created from QML");
    uncreatable<Vyx::Sessions::SubSession>(kHalcyra, "SubSession", "SubSession cannot be created from QML");
    uncreatable<Vyx::Models::WebButtonGroups>(kHalcyra, "WebGroupsModel", "WebGroupsModel cannot be created from QML");
    uncreatable<BrevClient::ScrapingObject>(kHalcyra, "ScrapingObject", "ScrapingObject cannot be created from QML");
    uncreatable<BrevClient::WindowInformationObject>(kHalcyra, "WindowInformation",
                                                     "WindowInformationObject cannot be created from QML");
    uncreatable<Vyx::Services::PresenceRulesHandler>(kHalcyra, "PresenceRulesHandler",
                                                     "PresenceRulesHandler cannot be created from QML");
    uncreatable<Utils::MenuBarHandler>(kHalcyra, "MenuBarHandler", "MenuBarHandler object cannot be created from QML");
    // Two helper types of the menu bar, registered only so documents can reach them as
    // MenuBarActionId and MenuBarTextId.
    uncreatable<Utils::MenuBar::ActionId>(kHalcyra, "MenuBarActionId",
                                          "ActionId helper object cannot be created from QML");
    // The last registration. A new type goes into the creatable or the uncreatable group, with the
    // module that its documents will import.
    uncreatable<Utils::MenuBar::TextId>(kHalcyra, "MenuBarTextId", "TextId helper object cannot be created from QML");
}
