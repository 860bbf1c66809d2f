# The layers of the program, bottom up, and the paths (relative to ui/pc/,
# the include root) that belong to each. A path names a folder (ending in
# "/") or a file without its extension; the longest match decides. The
# libraries of ../CMakeLists.txt follow the same map; the test "layering"
# (tests/layering/check_layers.cmake) refuses an include of a higher layer.
set(TAVO_LAYERS foundation services menus windows shell)

set(TAVO_LAYER_foundation
  Widgets/
  libqml/window/
  libqml/style/
  libqml/items/
  libqml/config/
  Utils/
  Utils/Menu/keyboard_shortcuts
)
set(TAVO_LAYER_services
  media_engine_configurator
  Utils/contact_notification
  Utils/blf_call_alert_handler
  Utils/window_manager
  Utils/drag_starter
  Utils/Sounds/
  Notifications/
  Preferences/
  i18n/
  Models/
)
set(TAVO_LAYER_menus
  Utils/Menu/
  Providers/
)
set(TAVO_LAYER_windows
  libqml/
  Providers/factory
  Providers/menu_action_provider_factory
  Utils/communications_window_manager
  Utils/menu_handler
  Utils/timeline_ui_helper
  Utils/Menu/menu_bar_handler_session
  Utils/Menu/current_communications_handler
  Utils/window_manager_call_helper
  Utils/window_manager_chat_helper
  Utils/tavo_url_handler
  Utils/external_service_verification
  libqml/components/
  Dialogs/
  Widgets/Preferences/
  Tray/
  qml/
)
set(TAVO_LAYER_shell
  application/
)
