# Tests of the RemoteSettingsManager plug-in (custom/plugins/RemoteSettingsManager).
# The edition's local database, read back with sqlite3.
zvt_add_test(LocalSettingsTest SOURCES LocalSettingsTest.cpp LIBS Custom ZvtVehicleTestSupport)
# The vehicle-kept settings against the simulated vehicle's FTP server, card files written and read with
# python3-cbor2. The cases that wait for time-outs connect under the short scale (the retry timer is made with the
# vehicle's settings).
zvt_add_test(RemoteSettingsTest SOURCES RemoteSettingsTest.cpp SettingsCardFile.h LIBS Custom ZvtVehicleTestSupport
             LABEL slow SHORT_TIMER_SCALE 0.2 PARTS 3)
