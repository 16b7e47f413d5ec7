# Tests of the BatterySettingsManager plug-in (custom/plugins/BatterySettingsManager).
# The battery managers against the simulated ArduPilot vehicle with its settings file on the card (python3-cbor2):
# stored configurations, chosen modules, the reboot hold and the second stage after a reboot.
zvt_add_test(BatteryManagerTest SOURCES BatteryManagerTest.cpp SettingsCardFile.h SimVehicleFixture.h
             LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow SHORT_TIMER_SCALE 0.2 PARTS 3)
# The battery kinds' parameter groups, writes and comparisons against the simulated ArduPilot vehicle.
zvt_add_test(BatteryKindsTest SOURCES BatteryKindsTest.cpp LIBS Custom ZvtVehicleTestSupport ZvtSimVehicle LABEL slow)
# The power page in the station's window with the simulated ArduPilot vehicle: one panel, the multiplier's
# adjustment, a module dragged onto the panel.
zvt_add_test(PowerPageTest SOURCES PowerPageTest.cpp SettingsCardFile.h LIBS App ZvtVehicleTestSupport ZvtSimVehicle
             LABEL slow XVFB)
target_include_directories(PowerPageTest PRIVATE ${CMAKE_SOURCE_DIR}/tests/App)
zvt_link_edition(PowerPageTest)
