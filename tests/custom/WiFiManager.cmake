# Tests of the WiFiManager plug-in (custom/plugins/WiFiManager).
# The Wi-Fi manager against python3-dbusmock's NetworkManager on a private bus, and the WLAN profile document.
zvt_add_test(WiFiManagerTest SOURCES WiFiManagerTest.cpp LIBS Custom ZvtSettingsTestSupport Qt6::DBus Qt6::Xml LABEL slow)
